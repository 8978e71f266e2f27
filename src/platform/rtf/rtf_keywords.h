#pragma once

#include <cstdint>
#include <string_view>

// The control words the reader knows, as data: for each word its kind and
// what it does, and for the words that stand for a character that character.
// A word that is not in the table is ignored in the text; a group it starts
// behind \* is kept as the file's RTF. Used by the RtfReader, which handles
// each kind in one place.
namespace RtfKeywords {

enum class Kind : std::uint8_t {
    Unknown,
    Destination, // starts a group whose content is read or skipped
    Flag,        // a switch without parameter, or a toggle with an optional 0
    Value,       // takes a number
    Symbol,      // stands for one character
};

enum class Id : std::uint8_t {
    None,
    // Destinations
    Skip, // content not shown
    Fonttbl,
    Colortbl,
    Object,
    Result,
    Upr,
    Ud,
    Fldrslt,
    KeepDocument, // kept as the file's RTF for the whole document
    KeepPosition, // kept as the file's RTF where it stands in the text
    Pict,
    Shppict,
    Nonshppict,
    Field,
    Fldinst,
    Listtable,
    Listoverridetable,
    ListLoose,         // a list table entry outside the table
    ListOverrideLoose, // a list override outside its table
    Listtext,          // a list item's marker as text (\listtext, \pntext)
    Pn,
    NestTableProps,
    Drawing,   // a shape (\shp, \shpinst) or drawing object (\do): hidden but its text
    ShapeText, // the text of a shape or text box: shown
    Dptxbx,    // a drawing object is a text box: its next group is the text
    Footnote,  // a footnote or, with \ftnalt, an endnote: not shown
    // Document settings
    Ansi,
    Mac,
    Pc,
    Pca,
    Ansicpg,
    Deff,
    Ftnstart,
    Aftnstart,
    FootnoteStyle, // \ftnn...: how footnotes are numbered
    EndnoteStyle,  // \aftnn...
    Chftn,         // the mark of the note that follows
    F,
    Fcharset,
    Cpg,
    Red,
    Green,
    Blue,
    // Unicode
    Uc,
    U,
    Bin,
    // Paragraphs and cells
    Par,
    Cell,
    NestCell,
    Row,
    NestRow,
    Trowd,
    Cellx,
    Clmgf,
    Clmrg,
    Clvmgf,
    Clvmrg,
    Intbl,
    Itap,
    Ls,
    Ilvl,
    S, // a paragraph's style
    Li,
    Ri,
    Fi,
    Sb,
    Sa,
    Sl,
    Slmult,
    Tx,
    Tqr,
    Tqc,
    Tqdec,
    TabLeader,  // Keyword::character: the digit of RtfModel::kTabLeaderWords
    Tb,         // a bar tab
    ParaWord,   // kept with the paragraph (\keepn, \widctlpar, shading)
    ParaBorder, // starts one of the paragraph's borders (\brdrt, \box)
    BorderWord, // what the border started last is like (\brdrs, \brdrw10)
    PageBreak,
    SectionBreak,
    // Kept as they are
    DocumentWord, // a setting of the document or its section
    KeptWord,     // a mark in the text (\chatn)
    // Read and not kept
    LostHidden,
    Pard,
    Ql,
    Qc,
    Qr,
    Qj,
    // Character formats
    Plain,
    Cs, // a run's character style
    B,
    I,
    Strike,
    Striked,   // double strike-through
    Underline, // Keyword::character: the RtfModel::Underline
    Ulnone,
    Caps,
    Scaps,
    Expnd,   // letter spacing in quarter points
    Expndtw, // letter spacing in twips
    Fs,
    Cf,
    Cb,
    Chcbpat,
    Highlight,
    CharWord,   // kept with the characters (\lang, \kerning, \outline)
    CharBorder, // starts the characters' border (\chbrdr)
    Super,
    Sub,
    NoSuperSub,
    // Associated character formats, for double-byte and right-to-left runs
    Af,
    Afs,
    Ab,
    Ai,
    Loch,
    Hich,
    Dbch,
    Rtlch,
    Ltrch,
    // A character: Keyword::character
    Char,
};

struct Keyword {
    std::string_view name;
    Kind kind = Kind::Unknown;
    Id id = Id::None;
    char16_t character = 0; // for Kind::Symbol; for a note style: 1, a, A, i, I or *; for an
                            // underline its kind, for a tab leader its digit
};

// The word's row; a row of kind Unknown for a word not in the table.
const Keyword &lookup(std::string_view name);

// The character a control symbol (\~, \-, \_, ...) stands for, 0 for none.
char16_t controlSymbol(char symbol);

} // namespace RtfKeywords
