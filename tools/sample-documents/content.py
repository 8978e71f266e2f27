"""Czech sample documents as a small model that every source writer renders.

A document is a dict with its kind, title, author, page set-up and a list of
blocks. Blocks and runs are tuples whose first item names them:

  blocks: ('h', level, runs) ('p', runs, props) ('empty', props)
          ('list', ordered, items) ('table', table) ('image', width_cm)
          ('toc',) ('section', columns, blocks) ('textbox', runs)
  runs:   ('t', text, marks) ('note', 'footnote'|'endnote', text)
          ('field', name) ('link', href, text) ('bookmark', name, text)
          ('xref', name, 'page'|'text') ('comment', author, text)
          ('ins', text) ('del', text) ('tab',) ('br',)

A list item is (runs, sublist or None); a sublist is (ordered, items). A
table is a dict: cols, rows (lists of cells: dict with blocks, colspan,
rowspan, background), border, letterhead. Everything is drawn from a
random.Random seeded by the caller, so one seed always gives one document.
"""

import random

WORDS = (
    "smlouva nájemce pronajímatel byt dům zahrada škola žák učitel ředitel "
    "obec město kraj úřad žádost rozhodnutí lhůta povinnost právo plnění "
    "cena faktura záloha splatnost účet banka příloha podpis razítko "
    "jaro léto podzim zima ráno večer noc den týden měsíc rok "
    "příliš žluťoučký kůň úpěl ďábelské ódy řeka hora les louka pole "
    "sešit kniha dopis obálka známka pošta zpráva porada zápis usnesení "
    "člen předseda jednatel společnost družstvo spolek sdružení výbor "
    "ovoce zelenina chléb máslo mléko sýr čaj káva voda víno pivo "
    "Brno Praha Ostrava Plzeň Olomouc Liberec Jihlava Zlín Třebíč Kolín"
).split()

SENTENCES = [
    "Příliš žluťoučký kůň úpěl ďábelské ódy.",
    "Nájemce je povinen platit nájemné vždy do patnáctého dne v měsíci.",
    "Pronajímatel předá byt nájemci ve stavu způsobilém k řádnému užívání.",
    "Žáci třetí třídy navštívili v úterý hvězdárnu a planetárium.",
    "Schůze výboru se konala ve čtvrtek od 17.30 hodin v klubovně.",
    "Přítomní členové schválili rozpočet na příští rok bez připomínek.",
    "Děkuji Vám za rychlé vyřízení mé žádosti ze dne 3. března.",
    "V příloze zasílám fakturu č. 2024/017 se splatností 14 dní.",
    "Ráno bylo chladno a nad řekou se válela hustá mlha.",
    "Babička vyprávěla o zimě, kdy sníh sahal až po okna chalupy.",
    "Cena zahrnuje dopravu, montáž a likvidaci starého zařízení.",
    "Smluvní strany se dohodly na následujících podmínkách.",
    "Tato smlouva nabývá platnosti dnem podpisu oběma stranami.",
    "Ředitelka školy poděkovala rodičům za pomoc při organizaci akce.",
    "Ve středu odpoledne bude zavřeno z technických důvodů.",
    "Účastníci kurzu obdrží osvědčení o absolvování.",
    "Vlak do Olomouce odjíždí ze čtvrté koleje ve 14.05.",
    "Úroková sazba činí 4,5 % ročně a je pevná po celou dobu úvěru.",
    "Kočka se stočila do klubíčka u kamen a spokojeně předla.",
    "Zápis z jednání bude rozeslán všem členům do konce týdne.",
]

FOREIGN = {
    "sk": ("sk", "SK", "Ďakujeme za vašu objednávku, tovar odošleme zajtra."),
    "de": ("de", "DE", "Sehr geehrte Damen und Herren, vielen Dank für Ihre Nachricht."),
    "ru": ("ru", "RU", "Уважаемые коллеги, благодарим вас за сотрудничество."),
    "ja": ("ja", "JP", "日本語の文章です。ご協力ありがとうございます。"),
    "zh": ("zh", "CN", "这是中文句子。谢谢你的帮助。"),
    "ar": ("ar", "EG", "هذه جملة باللغة العربية. شكرا لك."),
    "he": ("he", "IL", "זהו משפט בעברית. תודה רבה."),
}

SYMBOLS = "→ ✓ € § © ½ ° ± × ≤ ≥ • — – „uvozovky“ ‚jednoduché‘ … ™ ∞ √ α β Ω"
SYMBOL_FONT_CHARS = "\uf0b7\uf0d8\uf0e0\uf0a7"  # Symbol/Wingdings private-use forms

NAMES = ["Jana Nováková", "Petr Svoboda", "Marie Dvořáková", "Tomáš Černý",
         "Lucie Procházková", "Jiří Kučera", "Eva Veselá", "Martin Horák"]

KINDS = ["dopis", "zprava", "zivotopis", "smlouva", "povidka", "zapis"]

# Features a document may combine; each kind starts from its own few.
FEATURES = [
    "letterhead", "headings", "numbered-headings", "lists", "nested-lists",
    "list-in-cell", "footnotes", "endnotes", "header-footer", "comments",
    "tracked-changes", "sections", "page-columns", "textbox", "fields",
    "mailmerge", "hyperlinks", "xref", "bookmarks", "toc", "merged-cells",
    "tab-leaders", "borders", "line-spacing", "page-breaks", "small-caps",
    "super-sub", "highlight", "languages", "symbols", "long-paragraph",
    "empty-paragraphs", "image", "colours", "fonts", "landscape", "rtl",
]

KIND_FEATURES = {
    "dopis": ["letterhead", "fields", "tab-leaders", "image"],
    "zprava": ["numbered-headings", "lists", "footnotes", "toc", "header-footer"],
    "zivotopis": ["list-in-cell", "borders", "headings", "hyperlinks"],
    "smlouva": ["numbered-headings", "nested-lists", "header-footer", "line-spacing"],
    "povidka": ["long-paragraph", "page-breaks", "small-caps", "empty-paragraphs"],
    "zapis": ["comments", "tracked-changes", "merged-cells", "lists"],
}

SIZES = {"s": 1, "m": 3, "l": 10, "xl": 40}


class Maker:
    """Draws one document's blocks from a seeded random source."""

    def __init__(self, rng, features):
        self.rng = rng
        self.f = features
        self.notes = 0
        self.bookmarks = []

    def sentence(self):
        return self.rng.choice(SENTENCES)

    def words(self, n):
        return " ".join(self.rng.choice(WORDS) for _ in range(n))

    def marks(self):
        r = self.rng
        m = {}
        roll = r.random()
        if roll < 0.15:
            m["b"] = True
        elif roll < 0.25:
            m["i"] = True
        elif roll < 0.30:
            m["u"] = True
        elif roll < 0.33:
            m["s"] = True
        if "small-caps" in self.f and r.random() < 0.1:
            m["sc"] = True
        if "super-sub" in self.f and r.random() < 0.1:
            m["pos"] = r.choice(["super", "sub"])
        if "highlight" in self.f and r.random() < 0.1:
            m["hl"] = r.choice(["#ffff00", "#00ff00", "#ff00ff"])
        if "colours" in self.f and r.random() < 0.15:
            m["color"] = r.choice(["#c9211e", "#2a6099", "#000000", "#3465a4", "#808080"])
        if "fonts" in self.f and r.random() < 0.15:
            m["font"] = r.choice(["Liberation Serif", "Liberation Sans", "DejaVu Sans", "Courier New"])
        if "fonts" in self.f and r.random() < 0.1:
            m["size"] = r.choice([8, 10, 11, 14, 16, 20])
        return m

    def runs(self, sentences=2):
        r = self.rng
        out = []
        for _ in range(sentences):
            s = self.sentence()
            if r.random() < 0.3:
                cut = r.randrange(1, len(s))
                out.append(("t", s[:cut], {}))
                out.append(("t", s[cut:] + " ", self.marks()))
            else:
                out.append(("t", s + " ", self.marks()))
            out.extend(self.extra_run())
        return out

    def extra_run(self):
        r, f = self.rng, self.f
        extra = []
        if "footnotes" in f and r.random() < 0.15:
            extra.append(("note", "footnote", self.sentence()))
        if "endnotes" in f and r.random() < 0.1:
            extra.append(("note", "endnote", self.sentence()))
        if "comments" in f and r.random() < 0.1:
            extra.append(("comment", r.choice(NAMES), "Prosím ověřit: " + self.words(4)))
        if "tracked-changes" in f and r.random() < 0.12:
            extra.append(("del", "do konce února "))
            extra.append(("ins", "do 15. března "))
        if "hyperlinks" in f and r.random() < 0.1:
            extra.append(("link", r.choice(["priloha.pdf", "../smlouvy/vzor.odt", "#kap1",
                                             "mailto:jana.novakova@firma.test"]), "odkaz na přílohu"))
            extra.append(("t", " ", {}))
        if "fields" in f and r.random() < 0.08:
            extra.append(("field", r.choice(["date", "page", "pages", "title", "author"])))
            extra.append(("t", " ", {}))
        if "mailmerge" in f and r.random() < 0.15:
            extra.append(("field", r.choice(["merge:Jmeno", "merge:Prijmeni", "merge:Ulice"])))
            extra.append(("t", " ", {}))
        if "xref" in f and self.bookmarks and r.random() < 0.1:
            extra.append(("t", "viz stranu ", {}))
            extra.append(("xref", r.choice(self.bookmarks), r.choice(["page", "text"])))
            extra.append(("t", " ", {}))
        if "languages" in f and r.random() < 0.1:
            lang = r.choice(sorted(FOREIGN))
            code, country, text = FOREIGN[lang]
            extra.append(("t", text + " ", {"lang": (code, country)}))
        if "symbols" in f and r.random() < 0.1:
            extra.append(("t", " ".join(r.sample(SYMBOLS.split(), 3)) + " ", {}))
            if r.random() < 0.5:
                extra.append(("t", r.choice(SYMBOL_FONT_CHARS), {"font": "Symbol"}))
                extra.append(("t", " ", {}))
        if "tab-leaders" in f and r.random() < 0.05:
            extra.append(("tab",))
        if r.random() < 0.03:
            extra.append(("br",))
        return extra

    def pprops(self):
        r, f = self.rng, self.f
        p = {}
        if r.random() < 0.15:
            p["align"] = r.choice(["center", "end", "justify"])
        if "line-spacing" in f and r.random() < 0.3:
            p["spacing"] = r.choice(["1", "1.5", "2", "exact", "atleast"])
        if "borders" in f and r.random() < 0.15:
            p["border"] = True
        if "borders" in f and r.random() < 0.1:
            p["shade"] = r.choice(["#dddddd", "#ffffcc", "#e6f2ff"])
        if "page-breaks" in f and r.random() < 0.05:
            p["break"] = True
        if r.random() < 0.1:
            p["indent"] = r.choice([0.5, 1.0, 2.0])
        if r.random() < 0.05:
            p["first"] = r.choice([-0.5, 0.75])
        if "rtl" in f and r.random() < 0.1:
            p["rtl"] = True
        if r.random() < 0.05:
            p["keep"] = True
        return p

    def paragraph(self):
        return ("p", self.runs(self.rng.randint(1, 4)), self.pprops())

    def list_block(self, depth=0, ordered=None):
        r = self.rng
        if ordered is None:
            ordered = r.random() < 0.5
        items = []
        for _ in range(r.randint(2, 5)):
            sub = None
            if "nested-lists" in self.f and depth < 3 and r.random() < 0.35:
                sub = self.list_block(depth + 1)[1:]
            items.append((self.runs(1), sub))
        return ("list", ordered, items)

    def cell(self, text_only=False):
        r = self.rng
        if not text_only and "list-in-cell" in self.f and r.random() < 0.3:
            return [("list", r.random() < 0.5, [([("t", self.words(3), {})], None)
                                                for _ in range(r.randint(2, 3))])]
        blocks = [("p", [("t", self.words(r.randint(1, 5)), self.marks())], {})]
        if r.random() < 0.1:
            blocks.append(("p", [("t", self.words(2), {})], {}))
        if r.random() < 0.05:
            blocks.append(("empty", {}))
        return blocks

    def table(self, rows=None, cols=None):
        r = self.rng
        cols = cols or r.randint(2, 5)
        rows = rows or r.randint(2, 6)
        grid = [[{"blocks": self.cell(), "colspan": 1, "rowspan": 1} for _ in range(cols)]
                for _ in range(rows)]
        grid[0] = [{"blocks": [("p", [("t", self.words(1).capitalize(), {"b": True})], {})],
                    "colspan": 1, "rowspan": 1, "background": "#cccccc"} for _ in range(cols)]
        if "merged-cells" in self.f and cols >= 3 and rows >= 3:
            # one span across and one span down, kept apart
            rr = r.randrange(1, rows)
            grid[rr][0]["colspan"] = 2
            grid[rr][1] = None
            cc = cols - 1
            rr2 = 1 if rr != 1 else 2
            if rr2 + 1 < rows and rr not in (rr2, rr2 + 1):
                grid[rr2][cc]["rowspan"] = 2
                grid[rr2 + 1][cc] = None
        return ("table", {"cols": cols, "rows": grid, "border": r.random() < 0.8,
                          "letterhead": False})

    def letterhead(self):
        cell_logo = {"blocks": [("image", 3.0)], "colspan": 1, "rowspan": 1}
        cell_addr = {"blocks": [
            ("p", [("t", "Stavební firma Novák s.r.o.", {"b": True, "size": 14})], {"align": "end"}),
            ("p", [("t", "Masarykova 12, 602 00 Brno", {})], {"align": "end"}),
            ("p", [("t", "IČO: 12345678, tel. +420 541 000 111", {"size": 9})], {"align": "end"}),
        ], "colspan": 1, "rowspan": 1}
        return ("table", {"cols": 2, "rows": [[cell_logo, cell_addr]], "border": False,
                          "letterhead": True})

    def headed_part(self, n):
        blocks = []
        name = "kap%d" % (n + 1)
        self.bookmarks.append(name)
        title = ("t", "%s %s" % (self.rng.choice(["Úvod", "Předmět", "Podmínky", "Výsledky",
                                                  "Závěr", "Cena", "Průběh"]), self.words(1)), {})
        if "bookmarks" in self.f or "xref" in self.f:
            blocks.append(("h", 1, [("bookmark", name, title[1])]))
        else:
            blocks.append(("h", 1, [title]))
        return blocks


def make_document(seed, index, size=None, kind=None, only=None):
    """Returns the document for (seed, index): kind, size and features drawn.

    With only, the document has just those features and none of its kind's."""
    rng = random.Random(seed * 100003 + index)
    kind = kind or KINDS[index % len(KINDS)]
    size = size or rng.choice(["s", "s", "m", "m", "m", "l", "l", "xl"])
    if only is not None:
        feats = set(only)
    else:
        feats = set(KIND_FEATURES[kind])
        feats.update(rng.sample(FEATURES, rng.randint(3, 9)))
        if index % 10 == 0:
            feats.update(FEATURES)  # every tenth document has everything
    m = Maker(rng, feats)
    blocks = []
    if "letterhead" in feats:
        blocks.append(m.letterhead())
        blocks.append(("p", [("t", "V Brně dne ", {}), ("field", "date")], {"align": "end"}))
    if "textbox" in feats:
        blocks.append(("textbox", [("t", "Důležité: " + m.sentence(), {"b": True})]))
    if "toc" in feats:
        blocks.append(("toc",))
    parts = SIZES[size] * rng.randint(2, 4)
    for n in range(parts):
        if {"headings", "numbered-headings"} & feats:
            blocks.extend(m.headed_part(n))
            if rng.random() < 0.4:
                blocks.append(("h", 2, [("t", m.words(2).capitalize(), {})]))
        for _ in range(rng.randint(1, 4)):
            blocks.append(m.paragraph())
        if {"lists", "nested-lists"} & feats and rng.random() < 0.5:
            blocks.append(m.list_block())
        if {"merged-cells", "list-in-cell", "borders"} & feats and rng.random() < 0.3:
            blocks.append(m.table())
        if "empty-paragraphs" in feats and rng.random() < 0.3:
            blocks.append(("empty", m.pprops()))
        if "sections" in feats and rng.random() < 0.2:
            blocks.append(("section", rng.choice([1, 2, 3]),
                           [m.paragraph() for _ in range(rng.randint(1, 3))]))
        if "image" in feats and rng.random() < 0.1:
            blocks.append(("image", rng.choice([2.0, 4.0, 8.0])))
        if "page-breaks" in feats and rng.random() < 0.15:
            blocks.append(("p", m.runs(1), {"break": True}))
    if "long-paragraph" in feats:
        blocks.insert(len(blocks) // 2, ("p", m.runs(150 if size != "s" else 40), {"align": "justify"}))
    if size == "xl" and rng.random() < 0.5:
        blocks.append(m.table(rows=rng.randint(80, 300), cols=rng.randint(3, 6)))
    if "tab-leaders" in feats:
        for item, price in (("Materiál", "12 500 Kč"), ("Práce", "8 300 Kč"), ("Celkem", "20 800 Kč")):
            blocks.append(("p", [("t", item, {}), ("tab",), ("t", price, {"b": item == "Celkem"})],
                           {"tabs": True}))
    blocks.append(("p", [("t", rng.choice(NAMES), {})], {}))
    return {
        "seed": seed, "index": index, "kind": kind, "size": size,
        "features": sorted(feats),
        "title": "%s %d" % ({"dopis": "Dopis", "zprava": "Zpráva", "zivotopis": "Životopis",
                             "smlouva": "Smlouva o nájmu", "povidka": "Povídka",
                             "zapis": "Zápis z porady"}[kind], index),
        "author": rng.choice(NAMES),
        "landscape": "landscape" in feats and rng.random() < 0.5,
        "page_columns": 2 if "page-columns" in feats and rng.random() < 0.5 else 1,
        "header_footer": "header-footer" in feats,
        "numbered_headings": "numbered-headings" in feats,
        "blocks": blocks,
    }


def logo_png(width=48, height=24):
    """A small RGB PNG (a two-colour logo) made with zlib alone."""
    import struct
    import zlib
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            inside = (x - width // 4) ** 2 + (y - height // 2) ** 2 < (height // 3) ** 2
            raw += bytes((200, 30, 30) if inside else (30, 60, 160) if x > width // 2 else (255, 255, 255))

    def chunk(tag, data):
        return (struct.pack(">I", len(data)) + tag + data
                + struct.pack(">I", zlib.crc32(tag + data) & 0xffffffff))
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))
