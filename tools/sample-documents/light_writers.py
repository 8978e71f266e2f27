"""Writes a sample document as HTML, Markdown or AbiWord's own XML.

These formats hold less than flat ODT; each writer keeps what its format
can say (notes in Markdown and AbiWord, spans and merged cells in HTML and
AbiWord, …) and writes the rest as plain text, so every document still
carries its words.
"""

import base64
from xml.sax.saxutils import escape, quoteattr

from content import logo_png


def plain(runs):
    out = []
    for r in runs:
        if r[0] in ("t",):
            out.append(r[1])
        elif r[0] in ("link", "bookmark"):
            out.append(r[2])
        elif r[0] == "ins":
            out.append(r[1])
    return "".join(out)


def css(m, abiword=False):
    """Character marks as CSS, or as AbiWord's CSS-like props."""
    colour = (lambda c: c[1:]) if abiword else (lambda c: c)
    s = []
    if m.get("b"):
        s.append("font-weight:bold")
    if m.get("i"):
        s.append("font-style:italic")
    if m.get("u"):
        s.append("text-decoration:underline")
    if m.get("s"):
        s.append("text-decoration:line-through")
    if m.get("sc"):
        s.append("font-variant:small-caps")
    if "pos" in m:
        s.append("text-position:%sscript" % m["pos"] if abiword else
                 "vertical-align:%s" % m["pos"])
    if "hl" in m:
        s.append("%s:%s" % ("bgcolor" if abiword else "background-color", colour(m["hl"])))
    if "color" in m:
        s.append("color:%s" % colour(m["color"]))
    if "font" in m:
        s.append("font-family:%s" % m["font"] if abiword else "font-family:'%s'" % m["font"])
    if "size" in m:
        s.append("font-size:%dpt" % m["size"])
    if abiword and "lang" in m:
        s.append("lang:%s-%s" % m["lang"])
    return s


class RunWriter:
    """Writes runs by handing each to the method named for its kind."""

    def __init__(self, doc, image_name=None):
        self.doc = doc
        self.image = image_name
        self.notes = []

    def runs(self, runs):
        return "".join(getattr(self, "run_" + r[0], lambda r: "")(r) for r in runs)


def para_css(p):
    s = []
    if "align" in p:
        s.append("text-align:%s" % {"end": "right"}.get(p["align"], p["align"]))
    if p.get("spacing") in ("1", "1.5", "2"):
        s.append("line-height:%d%%" % (float(p["spacing"]) * 100))
    elif p.get("spacing") in ("exact", "atleast"):
        s.append("line-height:0.6cm")
    if p.get("border"):
        s.append("border:1px solid #000000; padding:2pt")
    if "shade" in p:
        s.append("background-color:%s" % p["shade"])
    if p.get("break"):
        s.append("page-break-before:always")
    if "indent" in p:
        s.append("margin-left:%.2fcm" % p["indent"])
    if "first" in p:
        s.append("text-indent:%.2fcm" % p["first"])
    return s


# ---------------------------------------------------------------- HTML

class HtmlWriter(RunWriter):
    def run_t(self, r):
        text = escape(r[1])
        m = r[2]
        if "lang" in m:
            code = m["lang"][0]
            rtl = ' dir="rtl"' if code in ("ar", "he") else ""
            text = '<span lang="%s"%s>%s</span>' % (code, rtl, text)
        style = css(m)
        if m.get("b") and len(style) == 1:
            return "<b>%s</b>" % text
        if m.get("i") and len(style) == 1:
            return "<i>%s</i>" % text
        if m.get("pos") and len(style) == 1:
            tag = "sup" if m["pos"] == "super" else "sub"
            return "<%s>%s</%s>" % (tag, text, tag)
        return '<span style="%s">%s</span>' % ("; ".join(style), text) if style else text

    def run_note(self, r):
        self.notes.append(r[2])
        n = len(self.notes)
        return '<sup><a href="#pozn%d" id="ref%d">%d</a></sup>' % (n, n, n)

    def run_link(self, r):
        return '<a href=%s>%s</a>' % (quoteattr(r[1]), escape(r[2]))

    def run_bookmark(self, r):
        return '<a name="%s" id="%s">%s</a>' % (r[1], r[1], escape(r[2]))

    def run_xref(self, r):
        return '<a href="#%s">%s</a>' % (r[1], r[1])

    def run_ins(self, r):
        return "<ins>%s</ins>" % escape(r[1])

    def run_del(self, r):
        return "<del>%s</del>" % escape(r[1])

    def run_tab(self, r):
        return "&#9;"

    def run_br(self, r):
        return "<br>"

    def run_field(self, r):
        return {"date": "1. 3. 2024", "page": "1", "pages": "1"}.get(r[1], "")

    def block(self, b):
        k = b[0]
        if k == "h":
            return "<h%d>%s</h%d>" % (b[1], self.runs(b[2]), b[1])
        if k in ("p", "empty"):
            props = b[2] if k == "p" else b[1]
            s = para_css(props)
            attr = ' style="%s"' % "; ".join(s) if s else ""
            if props.get("rtl"):
                attr += ' dir="rtl"'
            return "<p%s>%s</p>" % (attr, self.runs(b[1]) if k == "p" else "<br>")
        if k == "list":
            return self.list_html(b[1], b[2])
        if k == "table":
            return self.table(b[1])
        if k == "image":
            return '<p><img src="%s" width="%d" height="%d" alt="logo"></p>' % (
                self.image, int(b[1] * 38), int(b[1] * 19))
        if k == "toc":
            return ""
        if k == "section":
            return "<div>%s</div>" % "".join(self.block(x) for x in b[2])
        if k == "textbox":
            return '<div style="border:1px solid #000; background-color:#eeeeee"><p>%s</p></div>' % self.runs(b[1])
        raise ValueError(k)

    def list_html(self, ordered, items):
        tag = "ol" if ordered else "ul"
        out = ["<%s>" % tag]
        for runs, sub in items:
            out.append("<li>%s%s</li>" % (self.runs(runs), self.list_html(*sub) if sub else ""))
        out.append("</%s>" % tag)
        return "".join(out)

    def table(self, t):
        border = ' border="1" cellspacing="0" cellpadding="4"' if t["border"] else ""
        out = ['<table%s width="100%%">' % border]
        for row in t["rows"]:
            out.append("<tr>")
            for cell in row:
                if cell is None:
                    continue
                a = ""
                if cell["colspan"] > 1:
                    a += ' colspan="%d"' % cell["colspan"]
                if cell["rowspan"] > 1:
                    a += ' rowspan="%d"' % cell["rowspan"]
                if "background" in cell:
                    a += ' bgcolor="%s"' % cell["background"]
                out.append("<td%s>%s</td>" % (a, "".join(self.block(x) for x in cell["blocks"])))
            out.append("</tr>")
        out.append("</table>")
        return "".join(out)

    def render(self):
        d = self.doc
        body = "".join(self.block(b) for b in d["blocks"])
        notes = ""
        if self.notes:
            notes = "<hr><ol>%s</ol>" % "".join('<li id="pozn%d">%s</li>' % (n + 1, escape(t))
                                                 for n, t in enumerate(self.notes))
        return ('<!DOCTYPE html>\n<html lang="cs"><head><meta charset="utf-8"><title>%s</title>'
                '<meta name="author" content=%s></head><body>%s%s</body></html>\n'
                % (escape(d["title"]), quoteattr(d["author"]), body, notes))


# ------------------------------------------------------------ Markdown

def md_escape(text):
    for ch in "\\*_[]`#<>^~|":
        text = text.replace(ch, "\\" + ch)
    return text


class MarkdownWriter(RunWriter):
    def run_t(self, r):
        text = r[1]
        lead = text[: len(text) - len(text.lstrip())]
        trail = text[len(text.rstrip()):]
        core = md_escape(text.strip())
        m = r[2]
        if not core:
            return text
        if m.get("b"):
            core = "**%s**" % core
        elif m.get("i"):
            core = "*%s*" % core
        elif m.get("s"):
            core = "~~%s~~" % core
        if m.get("sc"):
            core = "[%s]{.smallcaps}" % core
        if m.get("pos") == "super":
            core = "^%s^" % core.replace(" ", "\\ ")
        elif m.get("pos") == "sub":
            core = "~%s~" % core.replace(" ", "\\ ")
        if "lang" in m:
            core = "[%s]{lang=%s}" % (core, m["lang"][0])
        return lead + core + trail

    def run_note(self, r):
        self.notes.append(r[2])
        return "[^%d]" % len(self.notes)

    def run_link(self, r):
        return "[%s](%s)" % (md_escape(r[2]), r[1])

    def run_bookmark(self, r):
        return md_escape(r[2])

    def run_xref(self, r):
        return "[%s](#%s)" % (r[1], r[1])

    def run_ins(self, r):
        return md_escape(r[1])

    def run_br(self, r):
        return "\\\n"

    def run_field(self, r):
        return {"date": "1. 3. 2024"}.get(r[1], "")

    def block(self, b, indent=""):
        k = b[0]
        if k == "h":
            return "%s %s\n" % ("#" * b[1], self.runs(b[2]))
        if k == "p":
            return self.runs(b[1]).strip() + "\n"
        if k == "empty":
            return "\\\n"
        if k == "list":
            return self.list_md(b[1], b[2], "")
        if k == "table":
            return self.table(b[1])
        if k == "image":
            return "![Logo firmy](%s){width=%dcm}\n" % (self.image, int(b[1]))
        if k == "toc":
            return ""
        if k == "section":
            return "\n".join(self.block(x) for x in b[2])
        if k == "textbox":
            return "> " + self.runs(b[1]).strip() + "\n"
        raise ValueError(k)

    def list_md(self, ordered, items, indent):
        out = []
        for n, (runs, sub) in enumerate(items):
            marker = "%d." % (n + 1) if ordered else "-"
            out.append("%s%s %s\n" % (indent, marker, self.runs(runs).strip()))
            if sub:
                out.append(self.list_md(sub[0], sub[1], indent + " " * (len(marker) + 1)))
        return "".join(out)

    def table(self, t):
        # pipe tables hold one line of text a cell and no spans
        lines = []
        for n, row in enumerate(t["rows"]):
            cells = []
            for cell in row:
                if cell is None:
                    cells.append("")
                    continue
                text = " ".join(plain(x[2]) if x[0] == "p" else
                                " ".join(plain(i[0]) for i in x[2]) if x[0] == "list" else ""
                                for x in cell["blocks"])
                cells.append(md_escape(text.strip()))
            lines.append("| " + " | ".join(cells) + " |")
            if n == 0:
                lines.append("|" + "|".join("---" for _ in row) + "|")
        return "\n".join(lines) + "\n"

    def render(self):
        d = self.doc
        head = "---\ntitle: \"%s\"\nauthor: \"%s\"\nlang: cs\n---\n\n" % (d["title"], d["author"])
        body = "\n".join(self.block(b) for b in d["blocks"])
        notes = "".join("\n[^%d]: %s\n" % (n + 1, md_escape(t)) for n, t in enumerate(self.notes))
        return head + body + notes


# ------------------------------------------------------------- AbiWord

class AbwWriter(RunWriter):
    """AbiWord's XML: sections, paragraphs, character props, tables, notes, fields."""

    def __init__(self, doc):
        super().__init__(doc)
        self.ids = 0
        self.images = False

    def nid(self):
        self.ids += 1
        return self.ids

    def run_t(self, r):
        p = "; ".join(css(r[2], abiword=True))
        t = escape(r[1])
        return '<c props=%s>%s</c>' % (quoteattr(p), t) if p else t

    def run_note(self, r):
        n = self.nid()
        tag, ref = ("foot", "footnote") if r[1] == "footnote" else ("endnote", "endnote")
        return ('<field type="%s_ref" %s-id="%d"/><%s %s-id="%d"><p><field type="%s_anchor" '
                '%s-id="%d"/>%s</p></%s>' % (ref, ref, n, tag, ref, n, ref, ref, n, escape(r[2]), tag))

    def run_field(self, r):
        typ = {"date": "date", "page": "page_number", "pages": "page_count",
               "title": "meta_title", "author": "meta_creator"}.get(r[1])
        if typ:
            return '<field type="%s"/>' % typ
        return '<field type="mail_merge" param="%s"/>' % r[1][6:]

    def run_link(self, r):
        return '<a xlink:href=%s>%s</a>' % (quoteattr(r[1]), escape(r[2]))

    def run_bookmark(self, r):
        return ('<bookmark type="start" name="%s"/>%s<bookmark type="end" name="%s"/>'
                % (r[1], escape(r[2]), r[1]))

    def run_xref(self, r):
        return '<a xlink:href="#%s">%s</a>' % (r[1], r[1])

    def run_ins(self, r):
        return '<c revision="+1">%s</c>' % escape(r[1])

    def run_del(self, r):
        return '<c revision="-1">%s</c>' % escape(r[1])

    def run_tab(self, r):
        return "\t"

    def run_br(self, r):
        return "<br/>"

    def para(self, runs, pp, style=None):
        p = []
        if "align" in pp:
            p.append("text-align:%s" % {"end": "right"}.get(pp["align"], pp["align"]))
        if pp.get("spacing") in ("1", "1.5", "2"):
            p.append("line-height:%s" % {"1": "1.0", "1.5": "1.5", "2": "2.0"}[pp["spacing"]])
        elif pp.get("spacing") == "exact":
            p.append("line-height:17pt")
        elif pp.get("spacing") == "atleast":
            p.append("line-height:14pt+")
        if "indent" in pp:
            p.append("margin-left:%.2fcm" % pp["indent"])
        if "first" in pp:
            p.append("text-indent:%.2fcm" % pp["first"])
        if pp.get("rtl"):
            p.append("dom-dir:rtl")
        if pp.get("tabs"):
            p.append("tabstops:15cm/R1")
        a = ""
        if style:
            a += ' style="%s"' % style
        if p:
            a += " props=%s" % quoteattr("; ".join(p))
        br = "<pbr/>" if pp.get("break") else ""
        return "<p%s>%s%s</p>" % (a, br, runs)

    def block(self, b):
        k = b[0]
        if k == "h":
            return self.para(self.runs(b[2]), {}, "Heading %d" % b[1])
        if k == "p":
            return self.para(self.runs(b[1]), b[2])
        if k == "empty":
            return self.para("", b[1])
        if k == "list":
            return "".join(self.para(self.runs(r), {"indent": 1.0}) for r, _ in b[2])
        if k == "table":
            return self.table(b[1])
        if k == "image":
            self.images = True
            return '<p><image dataid="logo" props="width:%.2fin; height:%.2fin"/></p>' % (
                b[1] / 2.54, b[1] / 5.08)
        if k == "toc":
            return '<toc props="toc-heading:Obsah; toc-has-heading:1"></toc>' \
                if any(x[0] == "h" for x in self.doc["blocks"]) else ""
        if k == "section":
            return "".join(self.block(x) for x in b[2])
        if k == "textbox":
            return self.para(self.runs(b[1]), {"border": True})
        raise ValueError(k)

    def table(self, t):
        out = ['<table props="table-column-props:%s; %s">' % (
            "".join("%.2fin/" % (6.3 / t["cols"]) for _ in range(t["cols"])),
            "table-line-type:1" if t["border"] else "table-line-type:0")]
        covered = set()
        for y, row in enumerate(t["rows"]):
            x = 0
            for cell in row:
                while (y, x) in covered:
                    x += 1
                if cell is None:
                    continue
                cs, rs = cell["colspan"], cell["rowspan"]
                for yy in range(y, y + rs):
                    for xx in range(x, x + cs):
                        covered.add((yy, xx))
                bg = "; background-color:%s" % cell["background"][1:] if "background" in cell else ""
                out.append('<cell props="left-attach:%d; right-attach:%d; top-attach:%d; bot-attach:%d%s">%s'
                           '</cell>' % (x, x + cs, y, y + rs, bg,
                                        "".join(self.block(b) for b in cell["blocks"]) or "<p/>"))
                x += cs
        out.append("</table>")
        return "".join(out)

    def render(self):
        d = self.doc
        body = "".join(self.block(b) for b in d["blocks"])
        data = ""
        if self.images:
            data = ('<data><d name="logo" mime-type="image/png" base64="yes">%s</d></data>'
                    % base64.b64encode(logo_png()).decode())
        page = ('<pagesize pagetype="A4" orientation="%s" width="210.000000" height="297.000000" '
                'units="mm" page-scale="1.000000"/>' % ("landscape" if d["landscape"] else "portrait"))
        hf_attr, hf = "", ""
        if d["header_footer"]:
            hf_attr = ' header="hdr1" footer="ftr1"'
            hf = ('<section id="hdr1" type="header"><p>%s</p></section>'
                  '<section id="ftr1" type="footer"><p>Strana <field type="page_number"/> z '
                  '<field type="page_count"/></p></section>' % escape(d["title"]))
        cols = ' props="columns:%d"' % d["page_columns"] if d["page_columns"] > 1 else ""
        return ('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<abiword template="false" xmlns:xlink="http://www.w3.org/1999/xlink" '
                'version="3.0.5" fileformat="1.1" props="lang:cs-CZ; dom-dir:ltr">'
                '<metadata><m key="dc.title">%s</m><m key="dc.creator">%s</m>'
                '<m key="dc.language">cs-CZ</m></metadata>%s'
                '<section%s%s>%s</section>%s%s</abiword>\n'
                % (escape(d["title"]), escape(d["author"]), page, hf_attr, cols, body, hf, data))
