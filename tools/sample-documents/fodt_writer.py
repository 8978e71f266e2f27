"""Writes a sample document as flat ODT, the source LibreOffice converts.

Flat ODT carries every feature of the model: styles for headings with
outline numbering, lists, notes, comments, tracked changes, sections,
frames, fields, bookmarks, a table of contents, page styles with headers
and footers. Automatic styles are made on demand, one per distinct set of
properties.
"""

import base64
from xml.sax.saxutils import escape, quoteattr

from content import logo_png

NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
      'xmlns:xlink="http://www.w3.org/1999/xlink" '
      'xmlns:dc="http://purl.org/dc/elements/1.1/" '
      'xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0" '
      'xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" '
      'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" '
      'xmlns:loext="urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0"')

FONTS = ["Liberation Serif", "Liberation Sans", "DejaVu Sans", "Courier New",
         "Noto Sans CJK JP", "DejaVu Sans Mono"]


class FodtWriter:
    def __init__(self, doc):
        self.doc = doc
        self.auto = {}        # properties -> automatic style name
        self.auto_xml = []
        self.changes = []     # tracked-change regions
        self.note_no = {"footnote": 0, "endnote": 0}
        self.ids = 0

    def next_id(self):
        self.ids += 1
        return self.ids

    # ---- automatic styles
    def style(self, family, props, parent=None):
        key = (family, tuple(sorted(props.items())), parent)
        if key in self.auto:
            return self.auto[key]
        prefix = {"text": "T", "paragraph": "P", "section": "Sect", "table": "Tab",
                  "table-cell": "Cell", "table-column": "Col", "graphic": "fr"}[family]
        name = "%s%d" % (prefix, len(self.auto) + 1)
        self.auto[key] = name
        inner = []
        if family == "text":
            inner.append("<style:text-properties %s/>" % attrs(props))
        elif family == "paragraph":
            tabs = props.pop("_tabs", None) if "_tabs" in props else None
            text = {k[5:]: v for k, v in props.items() if k.startswith("text:")}
            para = {k: v for k, v in props.items() if not k.startswith("text:")}
            body = ""
            if tabs:
                body = ('<style:tab-stops><style:tab-stop style:position="15cm" '
                        'style:type="right" style:leader-style="dotted" '
                        'style:leader-text="."/></style:tab-stops>')
            inner.append("<style:paragraph-properties %s>%s</style:paragraph-properties>"
                         % (attrs(para), body))
            if text:
                inner.append("<style:text-properties %s/>" % attrs(text))
        elif family == "section":
            cols = props["cols"]
            inner.append('<style:section-properties><style:columns fo:column-count="%d" '
                         'fo:column-gap="0.5cm"/></style:section-properties>' % cols)
        elif family == "table":
            inner.append("<style:table-properties %s/>" % attrs(props))
        elif family == "table-cell":
            inner.append("<style:table-cell-properties %s/>" % attrs(props))
        elif family == "table-column":
            inner.append("<style:table-column-properties %s/>" % attrs(props))
        elif family == "graphic":
            inner.append("<style:graphic-properties %s/>" % attrs(props))
        par = ' style:parent-style-name="%s"' % parent if parent else ""
        self.auto_xml.append('<style:style style:name="%s" style:family="%s"%s>%s</style:style>'
                             % (name, family, par, "".join(inner)))
        return name

    def text_props(self, m):
        p = {}
        if m.get("b"):
            p.update({"fo:font-weight": "bold", "style:font-weight-asian": "bold",
                      "style:font-weight-complex": "bold"})
        if m.get("i"):
            p.update({"fo:font-style": "italic", "style:font-style-asian": "italic"})
        if m.get("u"):
            p.update({"style:text-underline-style": "solid", "style:text-underline-width": "auto",
                      "style:text-underline-color": "font-color"})
        if m.get("s"):
            p.update({"style:text-line-through-style": "solid", "style:text-line-through-type": "single"})
        if m.get("sc"):
            p["fo:font-variant"] = "small-caps"
        if "pos" in m:
            p["style:text-position"] = "%s 58%%" % m["pos"]
        if "hl" in m:
            p["fo:background-color"] = m["hl"]
        if "color" in m:
            p["fo:color"] = m["color"]
        if "font" in m:
            p["style:font-name"] = m["font"]
        if "size" in m:
            p["fo:font-size"] = "%dpt" % m["size"]
        if "lang" in m:
            code, country = m["lang"]
            if code in ("ja", "zh"):
                p.update({"style:language-asian": code, "style:country-asian": country,
                          "style:font-name-asian": "Noto Sans CJK JP"})
            elif code in ("ar", "he"):
                p.update({"style:language-complex": code, "style:country-complex": country})
            else:
                p.update({"fo:language": code, "fo:country": country})
        return p

    def para_props(self, pp):
        p = {}
        if "align" in pp:
            p["fo:text-align"] = pp["align"]
        sp = pp.get("spacing")
        if sp in ("1", "1.5", "2"):
            p["fo:line-height"] = {"1": "100%", "1.5": "150%", "2": "200%"}[sp]
        elif sp == "exact":
            p["fo:line-height"] = "0.6cm"
        elif sp == "atleast":
            p["style:line-height-at-least"] = "0.5cm"
        if pp.get("border"):
            p.update({"fo:border": "0.5pt solid #000000", "fo:padding": "0.1cm"})
        if "shade" in pp:
            p["fo:background-color"] = pp["shade"]
        if pp.get("break"):
            p["fo:break-before"] = "page"
        if "indent" in pp:
            p["fo:margin-left"] = "%.2fcm" % pp["indent"]
        if "first" in pp:
            p["fo:text-indent"] = "%.2fcm" % pp["first"]
        if pp.get("rtl"):
            p["style:writing-mode"] = "rl-tb"
        if pp.get("keep"):
            p.update({"fo:keep-with-next": "always", "fo:widows": "3", "fo:orphans": "3"})
        if pp.get("tabs"):
            p["_tabs"] = True
        return p

    # ---- runs and blocks
    def runs(self, runs):
        out = []
        for run in runs:
            kind = run[0]
            if kind == "t":
                text = spans(run[1])
                props = self.text_props(run[2])
                out.append('<text:span text:style-name="%s">%s</text:span>'
                           % (self.style("text", props), text) if props else text)
            elif kind == "note":
                self.note_no[run[1]] += 1
                n = self.note_no[run[1]]
                out.append('<text:note text:id="%s%d" text:note-class="%s"><text:note-citation>%s'
                           '</text:note-citation><text:note-body><text:p text:style-name="%s">%s'
                           '</text:p></text:note-body></text:note>'
                           % ("ftn" if run[1] == "footnote" else "edn", n, run[1],
                              n if run[1] == "footnote" else "i" * min(n, 3),
                              "Footnote" if run[1] == "footnote" else "Endnote", escape(run[2])))
            elif kind == "field":
                out.append(field(run[1]))
            elif kind == "link":
                out.append('<text:a xlink:type="simple" xlink:href=%s>%s</text:a>'
                           % (quoteattr(run[1]), escape(run[2])))
            elif kind == "bookmark":
                out.append('<text:bookmark-start text:name="%s"/>%s<text:bookmark-end text:name="%s"/>'
                           % (run[1], escape(run[2]), run[1]))
            elif kind == "xref":
                out.append('<text:bookmark-ref text:reference-format="%s" text:ref-name="%s">%s'
                           '</text:bookmark-ref>' % (run[2], run[1], "1" if run[2] == "page" else run[1]))
            elif kind == "comment":
                out.append('<office:annotation><dc:creator>%s</dc:creator><dc:date>2024-03-0%dT10:00:00'
                           '</dc:date><text:p>%s</text:p></office:annotation>'
                           % (escape(run[1]), 1 + self.next_id() % 9, escape(run[2])))
            elif kind in ("ins", "del"):
                cid = "ct%d" % self.next_id()
                who = '<office:change-info><dc:creator>Jana Nováková</dc:creator>' \
                      '<dc:date>2024-03-05T09:30:00</dc:date></office:change-info>'
                if kind == "ins":
                    self.changes.append('<text:changed-region xml:id="%s" text:id="%s"><text:insertion>'
                                        '%s</text:insertion></text:changed-region>' % (cid, cid, who))
                    out.append('<text:change-start text:change-id="%s"/>%s<text:change-end '
                               'text:change-id="%s"/>' % (cid, escape(run[1]), cid))
                else:
                    self.changes.append('<text:changed-region xml:id="%s" text:id="%s"><text:deletion>'
                                        '%s<text:p>%s</text:p></text:deletion></text:changed-region>'
                                        % (cid, cid, who, escape(run[1])))
                    out.append('<text:change text:change-id="%s"/>' % cid)
            elif kind == "tab":
                out.append("<text:tab/>")
            elif kind == "br":
                out.append("<text:line-break/>")
        return "".join(out)

    def block(self, b):
        kind = b[0]
        if kind == "h":
            style = "Heading_20_%d" % b[1]
            return ('<text:h text:style-name="%s" text:outline-level="%d">%s</text:h>'
                    % (style, b[1], self.runs(b[2])))
        if kind in ("p", "empty"):
            props = self.para_props(b[2] if kind == "p" else b[1])
            name = self.style("paragraph", props, "Standard") if props else "Standard"
            body = self.runs(b[1]) if kind == "p" else ""
            return '<text:p text:style-name="%s">%s</text:p>' % (name, body)
        if kind == "list":
            return self.list_xml(b[1], b[2], True)
        if kind == "table":
            return self.table(b[1])
        if kind == "image":
            return '<text:p text:style-name="Standard">%s</text:p>' % self.image(b[1])
        if kind == "toc":
            return self.toc()
        if kind == "section":
            name = self.style("section", {"cols": b[1]})
            return ('<text:section text:style-name="%s" text:name="Oddíl%d">%s</text:section>'
                    % (name, self.next_id(), "".join(self.block(x) for x in b[2])))
        if kind == "textbox":
            fr = self.style("graphic", {"fo:border": "0.5pt solid #000000", "style:wrap": "parallel",
                                        "fo:background-color": "#eeeeee"})
            return ('<text:p text:style-name="Standard"><draw:frame draw:style-name="%s" draw:name="Rámec%d" '
                    'text:anchor-type="paragraph" svg:x="10cm" svg:y="0.2cm" svg:width="6cm" draw:z-index="0">'
                    '<draw:text-box fo:min-height="1.5cm"><text:p>%s</text:p></draw:text-box></draw:frame>'
                    'Text vedle rámečku.</text:p>' % (fr, self.next_id(), self.runs(b[1])))
        raise ValueError(kind)

    def list_xml(self, ordered, items, top):
        style = ' text:style-name="%s"' % ("Numbering_20_123" if ordered else "List_20_1") if top else ""
        out = ["<text:list%s>" % style]
        for runs, sub in items:
            out.append('<text:list-item><text:p text:style-name="List_20_Paragraph">%s</text:p>'
                       % self.runs(runs))
            if sub:
                out.append(self.list_xml(sub[0], sub[1], False))
            out.append("</text:list-item>")
        out.append("</text:list>")
        return "".join(out)

    def image(self, width_cm):
        fr = self.style("graphic", {"style:wrap": "none", "style:vertical-pos": "top",
                                    "style:horizontal-pos": "center"})
        data = base64.b64encode(logo_png()).decode()
        return ('<draw:frame draw:style-name="%s" draw:name="Obrázek%d" text:anchor-type="as-char" '
                'svg:width="%.2fcm" svg:height="%.2fcm" draw:z-index="1"><draw:image>'
                '<office:binary-data>%s</office:binary-data></draw:image></draw:frame>'
                % (fr, self.next_id(), width_cm, width_cm / 2, data))

    def table(self, t):
        tid = self.next_id()
        tstyle = self.style("table", {"style:width": "16cm", "table:align": "margins"})
        cell_props = {"fo:padding": "0.1cm"}
        if t["border"]:
            cell_props["fo:border"] = "0.5pt solid #000000"
        out = ['<table:table table:name="Tabulka%d" table:style-name="%s">' % (tid, tstyle),
               '<table:table-column table:style-name="%s" table:number-columns-repeated="%d"/>'
               % (self.style("table-column", {"style:column-width": "%.3fcm" % (16.0 / t["cols"])}),
                  t["cols"])]
        for row in t["rows"]:
            out.append("<table:table-row>")
            for cell in row:
                if cell is None:
                    out.append("<table:covered-table-cell/>")
                    continue
                props = dict(cell_props)
                if "background" in cell:
                    props["fo:background-color"] = cell["background"]
                span = ""
                if cell["colspan"] > 1:
                    span += ' table:number-columns-spanned="%d"' % cell["colspan"]
                if cell["rowspan"] > 1:
                    span += ' table:number-rows-spanned="%d"' % cell["rowspan"]
                out.append('<table:table-cell table:style-name="%s" office:value-type="string"%s>%s'
                           '</table:table-cell>' % (self.style("table-cell", props), span,
                                                    "".join(self.block(b) for b in cell["blocks"])))
            out.append("</table:table-row>")
        out.append("</table:table>")
        return "".join(out)

    def toc(self):
        heads = [b for b in self.doc["blocks"] if b[0] == "h"]
        entries = []
        for n, h in enumerate(heads):
            text = "".join(r[1] if r[0] == "t" else r[2] if r[0] == "bookmark" else "" for r in h[2])
            entries.append('<text:p text:style-name="Contents_20_%d">%s<text:tab/>%d</text:p>'
                           % (h[1], escape(text), 1 + n // 3))
        templ = "".join('<text:table-of-content-entry-template text:outline-level="%d" '
                        'text:style-name="Contents_20_%d"><text:index-entry-chapter/>'
                        '<text:index-entry-text/><text:index-entry-tab-stop style:type="right" '
                        'style:leader-char="."/><text:index-entry-page-number/>'
                        '</text:table-of-content-entry-template>' % (n, n) for n in (1, 2))
        return ('<text:table-of-content text:protected="true" text:name="Obsah1">'
                '<text:table-of-content-source text:outline-level="2"><text:index-title-template '
                'text:style-name="Contents_20_Heading">Obsah</text:index-title-template>%s'
                '</text:table-of-content-source><text:index-body><text:index-title text:name="Obsah1_Head">'
                '<text:p text:style-name="Contents_20_Heading">Obsah</text:p></text:index-title>%s'
                '</text:index-body></text:table-of-content>' % (templ, "".join(entries)))

    def render(self):
        d = self.doc
        body = "".join(self.block(b) for b in d["blocks"])
        tracked = ('<text:tracked-changes text:track-changes="false">%s</text:tracked-changes>'
                   % "".join(self.changes)) if self.changes else ""
        width, height = ("29.7cm", "21cm") if d["landscape"] else ("21cm", "29.7cm")
        cols = ('<style:columns fo:column-count="%d" fo:column-gap="1cm"/>' % d["page_columns"]
                if d["page_columns"] > 1 else "")
        hf_layout = ('<style:header-style><style:header-footer-properties fo:min-height="0.5cm" '
                     'fo:margin-bottom="0.3cm"/></style:header-style><style:footer-style>'
                     '<style:header-footer-properties fo:min-height="0.5cm" fo:margin-top="0.3cm"/>'
                     '</style:footer-style>') if d["header_footer"] else ""
        hf = ('<style:header><text:p text:style-name="Header">%s<text:tab/>%s</text:p></style:header>'
              '<style:footer><text:p text:style-name="Footer">Strana <text:page-number '
              'text:select-page="current">1</text:page-number> z <text:page-count>1</text:page-count>'
              '</text:p></style:footer>' % (escape(d["title"]), escape(d["author"]))
              ) if d["header_footer"] else ""
        return (
            '<?xml version="1.0" encoding="UTF-8"?>\n'
            '<office:document %s office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">'
            '<office:meta><dc:title>%s</dc:title><meta:initial-creator>%s</meta:initial-creator>'
            '<dc:creator>%s</dc:creator><dc:subject>Ukázkový dokument</dc:subject>'
            '<meta:keyword>vzor</meta:keyword><meta:keyword>%s</meta:keyword></office:meta>'
            '<office:font-face-decls>%s<style:font-face style:name="Symbol" svg:font-family="Symbol" '
            'style:font-charset="x-symbol"/></office:font-face-decls>'
            '<office:styles>%s%s</office:styles>'
            '<office:automatic-styles><style:page-layout style:name="pm1"><style:page-layout-properties '
            'fo:page-width="%s" fo:page-height="%s" style:print-orientation="%s" fo:margin-top="2cm" '
            'fo:margin-bottom="2cm" fo:margin-left="2.5cm" fo:margin-right="2cm">%s'
            '</style:page-layout-properties>%s</style:page-layout>%s</office:automatic-styles>'
            '<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm1">'
            '%s</style:master-page></office:master-styles>'
            '<office:body><office:text>%s%s</office:text></office:body></office:document>\n'
            % (NS, escape(d["title"]), escape(d["author"]), escape(d["author"]), d["kind"],
               "".join('<style:font-face style:name="%s" svg:font-family="\'%s\'"/>' % (f, f) for f in FONTS),
               STYLES, outline(d["numbered_headings"]), width, height,
               "landscape" if d["landscape"] else "portrait", cols, hf_layout,
               "".join(self.auto_xml), hf, tracked, body))


def attrs(props):
    return " ".join("%s=%s" % (k, quoteattr(str(v))) for k, v in props.items() if not k.startswith("_"))


def spans(text):
    """Escapes text and writes runs of spaces the way ODF keeps them."""
    out, i = [], 0
    text = escape(text)
    while i < len(text):
        if text[i] == " " and i + 1 < len(text) and text[i + 1] == " ":
            j = i
            while j < len(text) and text[j] == " ":
                j += 1
            out.append(' <text:s text:c="%d"/>' % (j - i - 1))
            i = j
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def field(name):
    if name == "date":
        return '<text:date text:date-value="2024-03-01T00:00:00" text:fixed="false">1. 3. 2024</text:date>'
    if name == "page":
        return '<text:page-number text:select-page="current">1</text:page-number>'
    if name == "pages":
        return '<text:page-count>1</text:page-count>'
    if name == "title":
        return '<text:title>Název</text:title>'
    if name == "author":
        return '<text:initial-creator>Jana Nováková</text:initial-creator>'
    if name.startswith("merge:"):
        col = name[6:]
        return ('<text:database-display text:table-name="Adresy" text:table-type="table" '
                'text:column-name="%s" text:database-name="Adresar">&lt;%s&gt;</text:database-display>'
                % (col, col))
    raise ValueError(name)


def outline(numbered):
    levels = "".join(
        '<text:outline-level-style text:level="%d" style:num-format="%s"%s>'
        '<style:list-level-properties text:list-level-position-and-space-mode="label-alignment">'
        '<style:list-level-label-alignment text:label-followed-by="listtab" fo:text-indent="-0.762cm" '
        'fo:margin-left="%.3fcm"/></style:list-level-properties></text:outline-level-style>'
        % (n, "1" if numbered else "", ' style:num-suffix="." text:display-levels="%d"' % n
           if numbered else "", 0.762 * n) for n in range(1, 4))
    return '<text:outline-style style:name="Outline">%s</text:outline-style>' % levels


def list_style(name, ordered):
    levels = []
    for n in range(1, 5):
        indent = '<style:list-level-properties text:list-level-position-and-space-mode="label-alignment">' \
                 '<style:list-level-label-alignment text:label-followed-by="listtab" ' \
                 'text:list-tab-stop-position="%.3fcm" fo:text-indent="-0.635cm" fo:margin-left="%.3fcm"/>' \
                 '</style:list-level-properties>' % (1.27 * n, 1.27 * n)
        if ordered:
            fmt = ["1", "a", "i", "1"][n - 1]
            levels.append('<text:list-level-style-number text:level="%d" style:num-suffix="." '
                          'style:num-format="%s">%s</text:list-level-style-number>' % (n, fmt, indent))
        else:
            levels.append('<text:list-level-style-bullet text:level="%d" text:bullet-char="%s">%s'
                          '</text:list-level-style-bullet>' % (n, "•◦▪•"[n - 1], indent))
    return '<text:list-style style:name="%s">%s</text:list-style>' % (name, "".join(levels))


STYLES = (
    '<style:default-style style:family="paragraph"><style:paragraph-properties style:tab-stop-distance="1.25cm"/>'
    '<style:text-properties style:font-name="Liberation Serif" fo:font-size="12pt" fo:language="cs" '
    'fo:country="CZ" style:language-asian="zh" style:country-asian="CN" style:language-complex="hi" '
    'style:country-complex="IN"/></style:default-style>'
    '<style:style style:name="Standard" style:family="paragraph" style:class="text"/>'
    '<style:style style:name="Text_20_body" style:display-name="Text body" style:family="paragraph" '
    'style:parent-style-name="Standard"><style:paragraph-properties fo:margin-bottom="0.247cm"/></style:style>'
    + "".join(
        '<style:style style:name="Heading_20_%d" style:display-name="Heading %d" style:family="paragraph" '
        'style:parent-style-name="Standard" style:next-style-name="Text_20_body" '
        'style:default-outline-level="%d" style:class="text"><style:paragraph-properties '
        'fo:margin-top="0.4cm" fo:margin-bottom="0.2cm" fo:keep-with-next="always"/>'
        '<style:text-properties style:font-name="Liberation Sans" fo:font-size="%dpt" '
        'fo:font-weight="bold" fo:color="#1f3864"/></style:style>' % (n, n, n, s)
        for n, s in ((1, 18), (2, 14), (3, 12)))
    + '<style:style style:name="List_20_Paragraph" style:display-name="List Paragraph" '
      'style:family="paragraph" style:parent-style-name="Standard"/>'
    + "".join('<style:style style:name="%s" style:family="paragraph" style:parent-style-name="Standard">'
              '<style:text-properties fo:font-size="10pt"/></style:style>' % n
              for n in ("Footnote", "Endnote", "Header", "Footer"))
    + "".join('<style:style style:name="Contents_20_%d" style:display-name="Contents %d" '
              'style:family="paragraph" style:parent-style-name="Standard"><style:paragraph-properties '
              'fo:margin-left="%.1fcm"><style:tab-stops><style:tab-stop style:position="16cm" '
              'style:type="right" style:leader-style="dotted" style:leader-text="."/></style:tab-stops>'
              '</style:paragraph-properties></style:style>' % (n, n, 0.5 * (n - 1)) for n in (1, 2))
    + '<style:style style:name="Contents_20_Heading" style:display-name="Contents Heading" '
      'style:family="paragraph" style:parent-style-name="Heading_20_1"/>'
    + list_style("Numbering_20_123", True) + list_style("List_20_1", False)
    + '<text:notes-configuration text:note-class="footnote" style:num-format="1" text:start-value="0" '
      'text:footnotes-position="page" text:start-numbering-at="document"/>'
      '<text:notes-configuration text:note-class="endnote" style:num-format="i" text:start-value="0"/>'
)


def write_fodt(doc, path):
    with open(path, "w", encoding="utf-8") as f:
        f.write(FodtWriter(doc).render())
