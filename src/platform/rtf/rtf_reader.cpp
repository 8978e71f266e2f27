#include "platform/rtf/rtf_reader.h"

#include <QColor>
#include <QHash>
#include <QIODevice>
#include <QMutex>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

namespace {

// Deeper groups than this are skipped whole; real files stay far below it.
constexpr int kMaxDepth = 400;
// Font sizes in half points: 1 to 1638 points.
constexpr int kMinHalfPoints = 2;
constexpr int kMaxHalfPoints = 3276;
constexpr int kDefaultHalfPoints = 24;

enum class Kw : std::uint8_t {
    Unknown,
    Skip, // a destination whose content is not shown
    Rtf,
    Ansi,
    Mac,
    Pc,
    Pca,
    Ansicpg,
    Deff,
    Fonttbl,
    Colortbl,
    F,
    Fcharset,
    Cpg,
    Red,
    Green,
    Blue,
    Uc,
    U,
    Upr,
    Ud,
    Bin,
    Par,
    Line,
    Tab,
    Sect,
    Page,
    Cell,
    Row,
    NestCell,
    Emdash,
    Endash,
    Emspace,
    Enspace,
    Qmspace,
    Bullet,
    Lquote,
    Rquote,
    Ldblquote,
    Rdblquote,
    Zwj,
    Zwnj,
    Ltrmark,
    Rtlmark,
    Plain,
    Pard,
    B,
    I,
    Ul,
    Uld,
    Uldash,
    Ulwave,
    Uldb,
    Ulnone,
    Strike,
    Fs,
    Cf,
    Cb,
    Highlight,
    Super,
    Sub,
    NoSuperSub,
    Ql,
    Qc,
    Qr,
    Qj,
    Object,
    Result,
    Field,
    Fldrslt,
};

struct Keyword {
    std::string_view name;
    Kw kw;
};

// Sorted by name for the binary search.
constexpr std::array kKeywords = std::to_array<Keyword>({
    {"aftncn", Kw::Skip},
    {"aftnsep", Kw::Skip},
    {"aftnsepc", Kw::Skip},
    {"annotation", Kw::Skip},
    {"ansi", Kw::Ansi},
    {"ansicpg", Kw::Ansicpg},
    {"atnauthor", Kw::Skip},
    {"atndate", Kw::Skip},
    {"atnicn", Kw::Skip},
    {"atnid", Kw::Skip},
    {"atnparent", Kw::Skip},
    {"atnref", Kw::Skip},
    {"atntime", Kw::Skip},
    {"author", Kw::Skip},
    {"b", Kw::B},
    {"background", Kw::Skip},
    {"bin", Kw::Bin},
    {"bkmkend", Kw::Skip},
    {"bkmkstart", Kw::Skip},
    {"blipuid", Kw::Skip},
    {"blue", Kw::Blue},
    {"bullet", Kw::Bullet},
    {"buptim", Kw::Skip},
    {"cb", Kw::Cb},
    {"cell", Kw::Cell},
    {"cf", Kw::Cf},
    {"chcbpat", Kw::Cb},
    {"colorschememapping", Kw::Skip},
    {"colortbl", Kw::Colortbl},
    {"comment", Kw::Skip},
    {"company", Kw::Skip},
    {"cpg", Kw::Cpg},
    {"creatim", Kw::Skip},
    {"datafield", Kw::Skip},
    {"datastore", Kw::Skip},
    {"defchp", Kw::Skip},
    {"deff", Kw::Deff},
    {"defpap", Kw::Skip},
    {"do", Kw::Skip},
    {"doccomm", Kw::Skip},
    {"docvar", Kw::Skip},
    {"dptxbxtext", Kw::Skip},
    {"emdash", Kw::Emdash},
    {"emspace", Kw::Emspace},
    {"endash", Kw::Endash},
    {"enspace", Kw::Enspace},
    {"f", Kw::F},
    {"falt", Kw::Skip},
    {"fchars", Kw::Skip},
    {"fcharset", Kw::Fcharset},
    {"ffdeftext", Kw::Skip},
    {"ffentrymcr", Kw::Skip},
    {"ffexitmcr", Kw::Skip},
    {"ffformat", Kw::Skip},
    {"ffhelptext", Kw::Skip},
    {"ffl", Kw::Skip},
    {"ffname", Kw::Skip},
    {"ffstattext", Kw::Skip},
    {"field", Kw::Field},
    {"filetbl", Kw::Skip},
    {"fldinst", Kw::Skip},
    {"fldrslt", Kw::Fldrslt},
    {"fontemb", Kw::Skip},
    {"fontfile", Kw::Skip},
    {"fonttbl", Kw::Fonttbl},
    {"footer", Kw::Skip},
    {"footerf", Kw::Skip},
    {"footerl", Kw::Skip},
    {"footerr", Kw::Skip},
    {"footnote", Kw::Skip},
    {"fs", Kw::Fs},
    {"ftncn", Kw::Skip},
    {"ftnsep", Kw::Skip},
    {"ftnsepc", Kw::Skip},
    {"generator", Kw::Skip},
    {"green", Kw::Green},
    {"header", Kw::Skip},
    {"headerf", Kw::Skip},
    {"headerl", Kw::Skip},
    {"headerr", Kw::Skip},
    {"highlight", Kw::Highlight},
    {"hlinkbase", Kw::Skip},
    {"i", Kw::I},
    {"info", Kw::Skip},
    {"keywords", Kw::Skip},
    {"latentstyles", Kw::Skip},
    {"lchars", Kw::Skip},
    {"ldblquote", Kw::Ldblquote},
    {"line", Kw::Line},
    {"listoverridetable", Kw::Skip},
    {"listpicture", Kw::Skip},
    {"listtable", Kw::Skip},
    {"lquote", Kw::Lquote},
    {"ltrmark", Kw::Ltrmark},
    {"mac", Kw::Mac},
    {"mmathPr", Kw::Skip},
    {"nestcell", Kw::NestCell},
    {"nesttableprops", Kw::Skip},
    {"nonesttables", Kw::Skip},
    {"nonshppict", Kw::Skip},
    {"nosupersub", Kw::NoSuperSub},
    {"objclass", Kw::Skip},
    {"objdata", Kw::Skip},
    {"object", Kw::Object},
    {"objname", Kw::Skip},
    {"oldcprops", Kw::Skip},
    {"oldpprops", Kw::Skip},
    {"oldsprops", Kw::Skip},
    {"oldtprops", Kw::Skip},
    {"operator", Kw::Skip},
    {"page", Kw::Page},
    {"panose", Kw::Skip},
    {"par", Kw::Par},
    {"pard", Kw::Pard},
    {"password", Kw::Skip},
    {"passwordhash", Kw::Skip},
    {"pc", Kw::Pc},
    {"pca", Kw::Pca},
    {"pgdsctbl", Kw::Skip},
    {"pict", Kw::Skip},
    {"plain", Kw::Plain},
    {"pn", Kw::Skip},
    {"pnseclvl", Kw::Skip},
    {"printim", Kw::Skip},
    {"private", Kw::Skip},
    {"propname", Kw::Skip},
    {"protusertbl", Kw::Skip},
    {"qc", Kw::Qc},
    {"qj", Kw::Qj},
    {"ql", Kw::Ql},
    {"qmspace", Kw::Qmspace},
    {"qr", Kw::Qr},
    {"rdblquote", Kw::Rdblquote},
    {"red", Kw::Red},
    {"result", Kw::Result},
    {"revtbl", Kw::Skip},
    {"revtim", Kw::Skip},
    {"row", Kw::Row},
    {"rquote", Kw::Rquote},
    {"rsidtbl", Kw::Skip},
    {"rtf", Kw::Rtf},
    {"rtlmark", Kw::Rtlmark},
    {"sect", Kw::Sect},
    {"shp", Kw::Skip},
    {"shpinst", Kw::Skip},
    {"shppict", Kw::Skip},
    {"shprslt", Kw::Skip},
    {"sp", Kw::Skip},
    {"strike", Kw::Strike},
    {"striked", Kw::Strike},
    {"stylesheet", Kw::Skip},
    {"sub", Kw::Sub},
    {"subject", Kw::Skip},
    {"super", Kw::Super},
    {"tab", Kw::Tab},
    {"tc", Kw::Skip},
    {"template", Kw::Skip},
    {"themedata", Kw::Skip},
    {"title", Kw::Skip},
    {"txe", Kw::Skip},
    {"u", Kw::U},
    {"uc", Kw::Uc},
    {"ud", Kw::Ud},
    {"ul", Kw::Ul},
    {"uld", Kw::Uld},
    {"uldash", Kw::Uldash},
    {"uldashd", Kw::Uldash},
    {"uldashdd", Kw::Uldash},
    {"uldb", Kw::Uldb},
    {"ulhwave", Kw::Ulwave},
    {"ulldash", Kw::Uldash},
    {"ulnone", Kw::Ulnone},
    {"ulth", Kw::Ul},
    {"ulthd", Kw::Uld},
    {"ulthdash", Kw::Uldash},
    {"ulthdashd", Kw::Uldash},
    {"ulthdashdd", Kw::Uldash},
    {"ulthldash", Kw::Uldash},
    {"ululdbwave", Kw::Ulwave},
    {"ulw", Kw::Ul},
    {"ulwave", Kw::Ulwave},
    {"upr", Kw::Upr},
    {"userprops", Kw::Skip},
    {"wgrffmtfilter", Kw::Skip},
    {"windowcaption", Kw::Skip},
    {"writereservation", Kw::Skip},
    {"writereservhash", Kw::Skip},
    {"xe", Kw::Skip},
    {"xform", Kw::Skip},
    {"xmlattrname", Kw::Skip},
    {"xmlattrvalue", Kw::Skip},
    {"xmlclose", Kw::Skip},
    {"xmlname", Kw::Skip},
    {"xmlnstbl", Kw::Skip},
    {"xmlopen", Kw::Skip},
    {"zwj", Kw::Zwj},
    {"zwnj", Kw::Zwnj},
});

static_assert(std::is_sorted(kKeywords.begin(), kKeywords.end(),
                             [](const Keyword &a, const Keyword &b) { return a.name < b.name; }));

Kw lookup(std::string_view name)
{
    const auto it = std::lower_bound(kKeywords.begin(), kKeywords.end(), name,
                                     [](const Keyword &k, std::string_view n) { return k.name < n; });
    return it != kKeywords.end() && it->name == name ? it->kw : Kw::Unknown;
}

// Underline kinds as the reader keeps them.
enum Underline : std::uint8_t { NoLine, SingleLine, DotLine, DashLine, WaveLine };
enum VPos : std::uint8_t { Baseline, Superscript, Subscript };

// The character format in effect, as the file states it.
struct CharState {
    int font = -1; // -1: the document's default font
    int halfPoints = kDefaultHalfPoints;
    int fg = -1; // colour table index, -1: auto
    int bg = -1;
    bool bold = false;
    bool italic = false;
    bool strike = false;
    std::uint8_t underline = NoLine;
    std::uint8_t vpos = Baseline;

    bool operator==(const CharState &) const = default;
};

size_t qHash(const CharState &c, size_t seed = 0)
{
    return qHashMulti(seed, c.font, c.halfPoints, c.fg, c.bg, c.bold, c.italic, c.strike, c.underline,
                      c.vpos);
}

enum class Dest : std::uint8_t {
    Text,      // shown
    FontTable, // font definitions
    ColorTable,
    Container, // an object or \upr: only one kind of child group is shown
};

struct GroupState {
    CharState chr;
    Qt::Alignment align = Qt::AlignLeft;
    Dest dest = Dest::Text;
    Kw shownChild = Kw::Unknown; // for a container: \result or \ud
    bool awaitFirst = false;     // a container's child whose first word decides
    int uc = 1;
};

struct FontEntry {
    QString name;
    int codePage = 0; // 0: the document's
};

int codePageForCharset(int charset)
{
    switch (charset) {
    case 0:
        return 1252;
    case 2:
        return 1252; // symbol fonts: the bytes as they are
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 130:
        return 1361;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    case 255:
        return 850;
    default:
        return 0;
    }
}

bool isMultiByte(int codePage)
{
    switch (codePage) {
    case 932:
    case 936:
    case 949:
    case 950:
    case 1361:
    case 10001:
    case 10002:
    case 10003:
    case 10008:
    case 20932:
    case 65001:
        return true;
    default:
        return false;
    }
}

// The name of Qt's converter for a Windows code page; unknown code pages are
// read as the Windows default. Remembered, since looking a name up is slow.
QByteArray decoderName(int codePage)
{
    static QMutex mutex;
    static QHash<int, QByteArray> known;
    const QMutexLocker lock(&mutex);
    const auto it = known.constFind(codePage);
    if (it != known.constEnd())
        return *it;
    QList<QByteArray> names;
    switch (codePage) {
    case 932:
        names = {"windows-31j", "Shift_JIS"};
        break;
    case 936:
        names = {"windows-936", "GBK"};
        break;
    case 949:
        names = {"windows-949", "cp949"};
        break;
    case 950:
        names = {"windows-950", "Big5"};
        break;
    case 437:
        names = {"IBM437"};
        break;
    case 850:
        names = {"IBM850"};
        break;
    case 10000:
        names = {"macintosh"};
        break;
    case 20932:
        names = {"EUC-JP"};
        break;
    case 65001:
        names = {"UTF-8"};
        break;
    default:
        if (codePage > 0)
            names = {"windows-" + QByteArray::number(codePage), "cp" + QByteArray::number(codePage)};
        break;
    }
    QByteArray found = "windows-1252";
    for (const QByteArray &name : names) {
        if (QStringDecoder(name.constData()).isValid()) {
            found = name;
            break;
        }
    }
    if (known.size() < 4096)
        known.insert(codePage, found);
    return found;
}

std::unique_ptr<QStringDecoder> makeDecoder(int codePage)
{
    if (codePage == 65001)
        return std::make_unique<QStringDecoder>(QStringConverter::Utf8);
    return std::make_unique<QStringDecoder>(decoderName(codePage).constData());
}

using ByteTable = std::array<char16_t, 256>;

// What each byte of a single-byte code page stands for, 0 for nothing; taken
// from Qt's converter once per code page.
const ByteTable *byteTable(int codePage)
{
    const QByteArray name = decoderName(codePage);
    static QMutex mutex;
    static QHash<QByteArray, std::shared_ptr<const ByteTable>> tables;
    const QMutexLocker lock(&mutex);
    auto &slot = tables[name];
    if (!slot) {
        auto table = std::make_shared<ByteTable>();
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            QStringDecoder one(name.constData(), QStringConverter::Flag::Stateless);
            const QString text = one(QByteArrayView(&byte, 1));
            char16_t c = text.size() == 1 ? text.at(0).unicode() : 0;
            if (b >= 0x80 && c < 0x20)
                c = 0; // undefined in this code page
            (*table)[b] = c;
        }
        slot = table;
    }
    return slot.get();
}

// One code page as the reader uses it: a byte table for single-byte pages, a
// stateful decoder for pages whose characters take more than one byte.
struct Codec {
    bool multiByte = false;
    const ByteTable *table = nullptr;
    std::unique_ptr<QStringDecoder> decoder;
};

std::unique_ptr<Codec> makeCodec(int codePage)
{
    auto codec = std::make_unique<Codec>();
    codec->multiByte = isMultiByte(codePage);
    if (codec->multiByte)
        codec->decoder = makeDecoder(codePage);
    else
        codec->table = byteTable(codePage);
    return codec;
}

bool isLetter(char c)
{
    return unsigned((c | 0x20) - 'a') < 26;
}

bool isDigit(char c)
{
    return unsigned(c - '0') < 10;
}

// Characters that must never reach the document: its own structure marks and
// non-characters.
bool droppedChar(char16_t c)
{
    return c == 0 || (c < 0x20 && c != '\t') || c == 0x7F || c == 0xFDD0 || c == 0xFDD1 || c == 0xFFFE
           || c == 0xFFFF || c == 0xFFFC || c == 0x2029 || c == '\r' || c == '\n';
}

// One reading of one file: walks the bytes once, keeps the group states on a
// stack and appends the text to the document in runs of equal format.
class Parser {
public:
    Parser(const QByteArray &data, QTextDocument *document)
        : m_p(data.constData())
        , m_end(data.constData() + data.size())
        , m_cursor(document)
    {
        m_cursor.movePosition(QTextCursor::End);
        m_defaultFamily = document->defaultFont().family();
    }

    void run();

private:
    // Tokens
    void openGroup();
    void closeGroup();
    void controlSequence();
    void controlWord(std::string_view word, bool hasParam, int param);
    void textByte(unsigned char byte);
    void skipGroup(int level = 1);
    int readParam(bool *hasParam);
    std::string_view readLetters();
    void skipBytes(qint64 count);

    // Text
    void appendUnit(char16_t c);
    void appendChar(char16_t c);
    void appendByte(unsigned char byte);
    void flushBytes();
    void flushRun();
    void beginText();
    void paragraph();
    void cellEnd();
    void finish();
    void materializeParagraph();
    QTextCharFormat qtFormat(const CharState &c);
    Codec *currentCodec();
    void fontTableByte(unsigned char byte);
    void finishFont();
    QString decodeFontName();
    int fontCodePage() const;

    GroupState &top() { return m_stack.back(); }

    const char *m_p;
    const char *m_end;
    QTextCursor m_cursor;
    QString m_defaultFamily;

    std::vector<GroupState> m_stack;
    bool m_star = false;
    int m_ucSkip = 0;

    // Document settings
    int m_docCodePage = 1252;
    int m_deff = 0;
    QHash<int, FontEntry> m_fonts;
    std::vector<QColor> m_colors; // invalid: auto
    bool m_colorHasPart = false;
    int m_red = 0, m_green = 0, m_blue = 0;

    // Font being defined in the font table
    int m_fontIndex = -1;
    int m_fontCharset = -1;
    int m_fontCpg = 0;
    QByteArray m_fontName;
    QString m_fontNameText;

    // Code pages
    std::map<int, std::unique_ptr<Codec>> m_codecs;
    int m_codecFont = -2;
    int m_codecDocPage = 0;
    Codec *m_codec = nullptr;
    Codec *m_bytesCodec = nullptr;
    QByteArray m_pendingBytes;
    char16_t m_pendingHigh = 0;

    // Output
    QString m_run;
    // Whether the run is open in the current format, so that text can go
    // straight into it; anything that may change the format clears it.
    bool m_runCurrent = false;
    CharState m_runFormat;
    bool m_pendingParagraph = false;
    bool m_pendingTab = false;
    Qt::Alignment m_blockAlign = Qt::AlignLeft;
    Qt::Alignment m_alignAtLastText = Qt::AlignLeft;
    bool m_blockEmpty = true;
    bool m_blockHasCharFormat = false;
    CharState m_blockChar;
    QHash<CharState, QTextCharFormat> m_formats;
};

void Parser::run()
{
    // One edit block: the cursor then skips laying out the paragraph after each
    // insertion, which would make long paragraphs of many runs quadratic.
    m_cursor.beginEditBlock();
    // The caller has checked that the data starts with "{\rtf".
    while (m_p < m_end && *m_p != '{')
        ++m_p;
    if (m_p < m_end) {
        ++m_p;
        openGroup();
    }
    // The document ends with its outermost group, which a destination that is
    // skipped may also close.
    while (m_p < m_end && !m_stack.empty()) {
        const char c = *m_p++;
        switch (c) {
        case '{':
            openGroup();
            break;
        case '}':
            closeGroup();
            break;
        case '\\':
            controlSequence();
            break;
        case '\r':
        case '\n':
            break;
        default:
            textByte(static_cast<unsigned char>(c));
            break;
        }
    }
    // The document is complete or the file ended inside a group: keep what
    // was read.
    finish();
    m_cursor.endEditBlock();
}

void Parser::openGroup()
{
    m_runCurrent = false;
    m_ucSkip = 0;
    m_star = false;
    if (m_stack.empty()) {
        m_stack.emplace_back();
        return;
    }
    if (top().awaitFirst) {
        // A container's child that starts with a group is not the one shown:
        // skip the group just opened and the child around it.
        skipGroup(2);
        return;
    }
    if (int(m_stack.size()) >= kMaxDepth) {
        m_stack.push_back(top());
        skipGroup();
        return;
    }
    if (top().dest == Dest::Text || top().dest == Dest::FontTable || top().dest == Dest::ColorTable)
        flushBytes();
    m_stack.push_back(top());
    if (top().dest == Dest::Container)
        top().awaitFirst = true;
}

void Parser::closeGroup()
{
    m_runCurrent = false;
    m_ucSkip = 0;
    m_star = false;
    if (m_stack.empty())
        return;
    if (top().dest == Dest::FontTable)
        finishFont();
    if (top().dest == Dest::Text)
        flushBytes();
    m_stack.pop_back();
}

// Skips the rest of the current group, including its subgroups, and closes
// it; with level 2, a subgroup just opened is skipped as well.
void Parser::skipGroup(int level)
{
    m_runCurrent = false;
    while (m_p < m_end) {
        const char c = *m_p++;
        if (c == '\\') {
            if (m_p >= m_end)
                break;
            if (isLetter(*m_p)) {
                const std::string_view word = readLetters();
                bool hasParam = false;
                const int param = readParam(&hasParam);
                if (word == "bin" && hasParam)
                    skipBytes(param);
            } else {
                ++m_p;
            }
        } else if (c == '{') {
            ++level;
        } else if (c == '}') {
            if (--level == 0) {
                m_stack.pop_back();
                m_ucSkip = 0;
                m_star = false;
                return;
            }
        }
    }
    // The file ended inside the skipped group.
    m_stack.pop_back();
}

std::string_view Parser::readLetters()
{
    const char *start = m_p;
    while (m_p < m_end && isLetter(*m_p))
        ++m_p;
    // Names are short; a longer one is no word this reader knows.
    const qsizetype length = m_p - start;
    return length <= 32 ? std::string_view(start, length) : std::string_view("?");
}

int Parser::readParam(bool *hasParam)
{
    *hasParam = false;
    bool negative = false;
    if (m_p < m_end && *m_p == '-' && m_p + 1 < m_end && isDigit(m_p[1])) {
        negative = true;
        ++m_p;
    }
    qint64 value = 0;
    while (m_p < m_end && isDigit(*m_p)) {
        *hasParam = true;
        if (value < (qint64(1) << 32))
            value = value * 10 + (*m_p - '0');
        ++m_p;
    }
    if (m_p < m_end && *m_p == ' ')
        ++m_p; // the delimiter belongs to the word
    if (negative)
        value = -value;
    return int(std::clamp<qint64>(value, INT32_MIN, INT32_MAX));
}

void Parser::skipBytes(qint64 count)
{
    if (count <= 0)
        return;
    m_p += std::min<qint64>(count, m_end - m_p);
}

void Parser::controlSequence()
{
    if (m_p >= m_end)
        return;
    const unsigned char c = static_cast<unsigned char>(*m_p);
    if (isLetter(char(c))) {
        const std::string_view word = readLetters();
        bool hasParam = false;
        const int param = readParam(&hasParam);
        controlWord(word, hasParam, param);
        return;
    }
    ++m_p;
    if (top().awaitFirst && c != '*') {
        skipGroup();
        return;
    }
    if (c == '*') {
        m_star = true;
        return;
    }
    m_star = false;
    switch (c) {
    case '\'': {
        auto hex = [](char h) {
            if (h >= '0' && h <= '9')
                return h - '0';
            if (h >= 'a' && h <= 'f')
                return h - 'a' + 10;
            if (h >= 'A' && h <= 'F')
                return h - 'A' + 10;
            return -1;
        };
        if (m_end - m_p < 2)
            return;
        const int high = hex(m_p[0]);
        const int low = hex(m_p[1]);
        if (high < 0 || low < 0)
            return;
        m_p += 2;
        if (m_ucSkip > 0) {
            --m_ucSkip;
            return;
        }
        const unsigned char byte = static_cast<unsigned char>(high * 16 + low);
        if (top().dest == Dest::Text)
            appendByte(byte);
        else if (top().dest == Dest::FontTable)
            fontTableByte(byte);
        return;
    }
    case '\\':
    case '{':
    case '}':
        textByte(c);
        return;
    case '\r':
    case '\n':
        controlWord("par", false, 0);
        return;
    default:
        break;
    }
    if (m_ucSkip > 0) {
        --m_ucSkip;
        return;
    }
    if (top().dest != Dest::Text)
        return;
    switch (c) {
    case '~':
        appendChar(0x00A0);
        break;
    case '_':
        appendChar(0x2011);
        break;
    case '-':
        appendChar(0x00AD);
        break;
    case '\t':
        appendChar('\t');
        break;
    default:
        break;
    }
}

void Parser::controlWord(std::string_view word, bool hasParam, int param)
{
    m_runCurrent = false;
    // Double-byte text read so far keeps the format it was read in; a lead
    // byte waiting for its trail stays in the decoder.
    flushBytes();
    const Kw kw = lookup(word);
    GroupState &g = top();
    const bool star = m_star;
    m_star = false;

    if (g.awaitFirst) {
        if (kw == g.shownChild && (kw != Kw::Ud || star)) {
            g.awaitFirst = false;
            g.dest = Dest::Text;
            g.shownChild = Kw::Unknown;
            return;
        }
        skipGroup();
        return;
    }
    // Behind \* stand destinations a reader may ignore; the few shown ones
    // are read.
    if (star && kw != Kw::Ud && kw != Kw::Fldrslt && kw != Kw::Result) {
        skipGroup();
        return;
    }
    if (kw == Kw::Bin) {
        skipBytes(hasParam ? param : 0);
        if (m_ucSkip > 0)
            --m_ucSkip;
        return;
    }
    if (m_ucSkip > 0 && kw != Kw::U && kw != Kw::Skip) {
        --m_ucSkip;
        return;
    }

    auto on = [&] { return !hasParam || param != 0; };

    // Words that mean the same in every destination
    switch (kw) {
    case Kw::Skip:
        skipGroup();
        return;
    case Kw::Uc:
        g.uc = std::clamp(param, 0, 1000);
        return;
    case Kw::Ansi:
        m_docCodePage = 1252;
        return;
    case Kw::Mac:
        m_docCodePage = 10000;
        return;
    case Kw::Pc:
        m_docCodePage = 437;
        return;
    case Kw::Pca:
        m_docCodePage = 850;
        return;
    case Kw::Ansicpg:
        if (hasParam && param > 0)
            m_docCodePage = param;
        return;
    case Kw::Deff:
        m_deff = param;
        return;
    case Kw::Fonttbl:
        g.dest = Dest::FontTable;
        return;
    case Kw::Colortbl:
        g.dest = Dest::ColorTable;
        m_colorHasPart = false;
        return;
    case Kw::Object:
        g.dest = Dest::Container;
        g.shownChild = Kw::Result;
        return;
    case Kw::Upr:
        g.dest = Dest::Container;
        g.shownChild = Kw::Ud;
        return;
    default:
        break;
    }

    if (g.dest == Dest::FontTable) {
        switch (kw) {
        case Kw::F:
            finishFont();
            m_fontIndex = param;
            m_fontCharset = -1;
            m_fontCpg = 0;
            m_fontName.clear();
            m_fontNameText.clear();
            break;
        case Kw::Fcharset:
            m_fontCharset = param;
            break;
        case Kw::U:
            if (m_fontIndex >= 0 && m_fontNameText.size() < 256) {
                m_fontNameText += decodeFontName();
                const int unit = param < 0 ? param + 65536 : param;
                if (unit > 0 && unit <= 0xFFFF && !QChar::isSurrogate(char16_t(unit)))
                    m_fontNameText.append(QChar(char16_t(unit)));
            }
            m_ucSkip = g.uc;
            break;
        case Kw::Cpg:
            m_fontCpg = param;
            break;
        default:
            break;
        }
        return;
    }
    if (g.dest == Dest::ColorTable) {
        const int part = std::clamp(param, 0, 255);
        switch (kw) {
        case Kw::Red:
            m_red = part;
            m_colorHasPart = true;
            break;
        case Kw::Green:
            m_green = part;
            m_colorHasPart = true;
            break;
        case Kw::Blue:
            m_blue = part;
            m_colorHasPart = true;
            break;
        default:
            break;
        }
        return;
    }
    if (g.dest != Dest::Text)
        return;

    CharState &c = g.chr;
    switch (kw) {
    case Kw::U: {
        int unit = param;
        if (unit < 0)
            unit += 65536;
        if (unit >= 0 && unit <= 0xFFFF) {
            appendUnit(char16_t(unit));
        }
        m_ucSkip = g.uc;
        break;
    }
    case Kw::Par:
    case Kw::Sect:
    case Kw::Page:
    case Kw::Row:
        paragraph();
        break;
    case Kw::Cell:
    case Kw::NestCell:
        cellEnd();
        break;
    case Kw::Line:
        appendChar(QChar::LineSeparator);
        break;
    case Kw::Tab:
        appendChar('\t');
        break;
    case Kw::Emdash:
        appendChar(0x2014);
        break;
    case Kw::Endash:
        appendChar(0x2013);
        break;
    case Kw::Emspace:
        appendChar(0x2003);
        break;
    case Kw::Enspace:
        appendChar(0x2002);
        break;
    case Kw::Qmspace:
        appendChar(0x2005);
        break;
    case Kw::Bullet:
        appendChar(0x2022);
        break;
    case Kw::Lquote:
        appendChar(0x2018);
        break;
    case Kw::Rquote:
        appendChar(0x2019);
        break;
    case Kw::Ldblquote:
        appendChar(0x201C);
        break;
    case Kw::Rdblquote:
        appendChar(0x201D);
        break;
    case Kw::Zwj:
        appendChar(0x200D);
        break;
    case Kw::Zwnj:
        appendChar(0x200C);
        break;
    case Kw::Ltrmark:
        appendChar(0x200E);
        break;
    case Kw::Rtlmark:
        appendChar(0x200F);
        break;
    case Kw::Plain:
        c = CharState{};
        break;
    case Kw::Pard:
        g.align = Qt::AlignLeft;
        break;
    case Kw::Ql:
        g.align = Qt::AlignLeft;
        break;
    case Kw::Qc:
        g.align = Qt::AlignHCenter;
        break;
    case Kw::Qr:
        g.align = Qt::AlignRight;
        break;
    case Kw::Qj:
        g.align = Qt::AlignJustify;
        break;
    case Kw::F:
        c.font = param;
        break;
    case Kw::B:
        c.bold = on();
        break;
    case Kw::I:
        c.italic = on();
        break;
    case Kw::Strike:
        c.strike = on();
        break;
    case Kw::Ul:
        c.underline = on() ? SingleLine : NoLine;
        break;
    case Kw::Uldb:
        c.underline = on() ? SingleLine : NoLine;
        break;
    case Kw::Uld:
        c.underline = on() ? DotLine : NoLine;
        break;
    case Kw::Uldash:
        c.underline = on() ? DashLine : NoLine;
        break;
    case Kw::Ulwave:
        c.underline = on() ? WaveLine : NoLine;
        break;
    case Kw::Ulnone:
        c.underline = NoLine;
        break;
    case Kw::Fs:
        c.halfPoints = hasParam ? std::clamp(param, kMinHalfPoints, kMaxHalfPoints) : kDefaultHalfPoints;
        break;
    case Kw::Cf:
        c.fg = param;
        break;
    case Kw::Cb:
    case Kw::Highlight:
        c.bg = param;
        break;
    case Kw::Super:
        c.vpos = on() ? Superscript : Baseline;
        break;
    case Kw::Sub:
        c.vpos = on() ? Subscript : Baseline;
        break;
    case Kw::NoSuperSub:
        c.vpos = Baseline;
        break;
    default:
        break;
    }
}

void Parser::textByte(unsigned char byte)
{
    if (top().awaitFirst) {
        skipGroup();
        return;
    }
    m_star = false;
    if (m_ucSkip > 0) {
        --m_ucSkip;
        return;
    }
    switch (top().dest) {
    case Dest::Text:
        if (byte == '\t')
            appendChar('\t');
        else if (byte >= 0x20 || (m_bytesCodec && byte != 0))
            appendByte(byte);
        break;
    case Dest::FontTable:
        fontTableByte(byte);
        break;
    case Dest::ColorTable:
        if (byte == ';') {
            m_colors.push_back(m_colorHasPart ? QColor(m_red, m_green, m_blue) : QColor());
            m_red = m_green = m_blue = 0;
            m_colorHasPart = false;
        }
        break;
    case Dest::Container:
        break;
    }
}

void Parser::fontTableByte(unsigned char byte)
{
    if (byte == ';') {
        finishFont();
        return;
    }
    if (m_fontIndex >= 0 && m_fontName.size() < 256)
        m_fontName.append(char(byte));
}

void Parser::finishFont()
{
    if (m_fontIndex < 0)
        return;
    FontEntry entry;
    entry.codePage = fontCodePage();
    entry.name = (m_fontNameText + decodeFontName()).trimmed();
    m_fonts.insert(m_fontIndex, entry);
    m_fontIndex = -1;
    m_fontName.clear();
    m_fontNameText.clear();
    m_codecFont = -2; // the code page of the current font may have changed
}

// The code page of the font being defined; 0 for the document's.
int Parser::fontCodePage() const
{
    if (m_fontCpg > 0)
        return m_fontCpg;
    return m_fontCharset == 1 ? 0 : codePageForCharset(m_fontCharset);
}

QString Parser::decodeFontName()
{
    if (m_fontName.isEmpty())
        return QString();
    const int page = fontCodePage();
    const int codePage = page > 0 ? page : m_docCodePage;
    QString name;
    if (isMultiByte(codePage)) {
        name = (*makeDecoder(codePage))(m_fontName);
    } else {
        const ByteTable &table = *byteTable(codePage);
        for (const char byte : std::as_const(m_fontName)) {
            if (const char16_t c = table[static_cast<unsigned char>(byte)])
                name.append(QChar(c));
        }
    }
    m_fontName.clear();
    return name;
}

Codec *Parser::currentCodec()
{
    const int font = top().chr.font < 0 ? m_deff : top().chr.font;
    if (m_codec && font == m_codecFont && m_docCodePage == m_codecDocPage)
        return m_codec;
    int page = m_docCodePage;
    const auto it = m_fonts.constFind(font);
    if (it != m_fonts.constEnd() && it->codePage > 0)
        page = it->codePage;
    auto &slot = m_codecs[page];
    if (!slot)
        slot = makeCodec(page);
    m_codec = slot.get();
    m_codecFont = font;
    m_codecDocPage = m_docCodePage;
    return m_codec;
}

void Parser::appendByte(unsigned char byte)
{
    Codec *codec = currentCodec();
    if (codec->multiByte) {
        if (m_bytesCodec != codec) {
            flushBytes();
            m_bytesCodec = codec;
        }
        m_pendingBytes.append(char(byte));
        return;
    }
    if (byte < 0x80)
        appendUnit(byte);
    else if (const char16_t c = (*codec->table)[byte])
        appendUnit(c);
}

void Parser::flushBytes()
{
    if (!m_bytesCodec)
        return;
    Codec *codec = m_bytesCodec;
    m_bytesCodec = nullptr;
    if (m_pendingBytes.isEmpty())
        return;
    const QString text = (*codec->decoder)(m_pendingBytes);
    m_pendingBytes.clear();
    for (const QChar c : text)
        appendUnit(c.unicode());
}

void Parser::appendChar(char16_t c)
{
    flushBytes();
    appendUnit(c);
}

// Adds one UTF-16 unit to the text; pairs up surrogates and drops what the
// document must not hold.
void Parser::appendUnit(char16_t c)
{
    if (m_runCurrent && !m_pendingHigh && !QChar::isSurrogate(c) && !droppedChar(c)) {
        m_run.append(QChar(c));
        return;
    }
    if (QChar::isHighSurrogate(c)) {
        if (m_pendingHigh)
            appendUnit(0xFFFD);
        m_pendingHigh = c;
        return;
    }
    if (QChar::isLowSurrogate(c)) {
        if (!m_pendingHigh) {
            c = 0xFFFD;
        } else {
            beginText();
            m_run.append(QChar(m_pendingHigh));
            m_run.append(QChar(c));
            m_pendingHigh = 0;
            return;
        }
    }
    if (m_pendingHigh) {
        m_pendingHigh = 0;
        beginText();
        m_run.append(QChar(0xFFFD));
    }
    if (droppedChar(c))
        return;
    beginText();
    m_run.append(QChar(c));
}

// Makes the run ready to take a character in the current format.
void Parser::beginText()
{
    if (m_pendingParagraph) {
        flushRun();
        materializeParagraph();
    }
    const CharState &c = top().chr;
    if (m_pendingTab) {
        m_pendingTab = false;
        if (!m_run.isEmpty() && !(m_runFormat == c))
            flushRun();
        if (m_run.isEmpty())
            m_runFormat = c;
        m_run.append(QChar('\t'));
    }
    if (!m_run.isEmpty() && !(m_runFormat == c))
        flushRun();
    if (m_run.isEmpty())
        m_runFormat = c;
    m_alignAtLastText = top().align;
    m_runCurrent = true;
}

void Parser::flushRun()
{
    m_runCurrent = false;
    if (m_run.isEmpty())
        return;
    m_cursor.insertText(m_run, qtFormat(m_runFormat));
    m_run.clear();
    m_blockEmpty = false;
}

void Parser::materializeParagraph()
{
    m_pendingParagraph = false;
    QTextBlockFormat block;
    const Qt::Alignment align = top().align;
    if (align != Qt::AlignLeft)
        block.setAlignment(align);
    m_cursor.insertBlock(block, qtFormat(top().chr));
    m_blockAlign = align;
    m_blockEmpty = true;
    m_blockHasCharFormat = true;
    m_blockChar = top().chr;
}

void Parser::paragraph()
{
    m_runCurrent = false;
    flushBytes();
    if (m_pendingHigh)
        appendUnit(0xFFFD);
    flushRun();
    if (m_pendingParagraph)
        materializeParagraph();
    m_pendingTab = false;
    // The paragraph mark carries the paragraph's alignment and, for an empty
    // paragraph, the format of its (invisible) text.
    const Qt::Alignment align = top().align;
    if (align != m_blockAlign) {
        QTextBlockFormat block;
        block.setAlignment(align);
        m_cursor.setBlockFormat(block);
        m_blockAlign = align;
    }
    if (m_blockEmpty && (!m_blockHasCharFormat || !(m_blockChar == top().chr))) {
        m_cursor.setBlockCharFormat(qtFormat(top().chr));
        m_blockChar = top().chr;
        m_blockHasCharFormat = true;
    }
    m_pendingParagraph = true;
}

void Parser::cellEnd()
{
    m_runCurrent = false;
    flushBytes();
    // Some writers end a cell's text with \par before \cell: that mark ends the
    // cell, not a paragraph of its own.
    m_pendingParagraph = false;
    // A tab between cells; the one after the last cell of a row is dropped.
    if (m_pendingTab)
        appendChar('\t');
    m_pendingTab = true;
}

void Parser::finish()
{
    if (!m_stack.empty() && m_stack.back().dest == Dest::FontTable)
        finishFont();
    if (m_stack.empty())
        m_stack.emplace_back();
    flushBytes();
    if (m_pendingHigh)
        appendUnit(0xFFFD);
    flushRun();
    // A last paragraph without its mark takes the alignment of its last text;
    // one already ended by \par keeps what it had there.
    if (!m_pendingParagraph && !m_blockEmpty && m_alignAtLastText != m_blockAlign) {
        QTextBlockFormat block;
        block.setAlignment(m_alignAtLastText);
        m_cursor.setBlockFormat(block);
    }
}

QTextCharFormat Parser::qtFormat(const CharState &c)
{
    const auto it = m_formats.constFind(c);
    if (it != m_formats.constEnd())
        return *it;
    QTextCharFormat f;
    const auto font = m_fonts.constFind(c.font < 0 ? m_deff : c.font);
    if (font != m_fonts.constEnd() && !font->name.isEmpty() && font->name != m_defaultFamily)
        f.setFontFamilies(QStringList{font->name});
    f.setFontPointSize(c.halfPoints / 2.0);
    f.setFontWeight(c.bold ? QFont::Bold : QFont::Normal);
    if (c.italic)
        f.setFontItalic(true);
    if (c.strike)
        f.setFontStrikeOut(true);
    switch (c.underline) {
    case SingleLine:
        f.setUnderlineStyle(QTextCharFormat::SingleUnderline);
        break;
    case DotLine:
        f.setUnderlineStyle(QTextCharFormat::DotLine);
        break;
    case DashLine:
        f.setUnderlineStyle(QTextCharFormat::DashUnderline);
        break;
    case WaveLine:
        f.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        break;
    default:
        break;
    }
    if (c.fg >= 0 && size_t(c.fg) < m_colors.size() && m_colors[c.fg].isValid())
        f.setForeground(m_colors[c.fg]);
    if (c.bg >= 0 && size_t(c.bg) < m_colors.size() && m_colors[c.bg].isValid())
        f.setBackground(m_colors[c.bg]);
    if (c.vpos == Superscript)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (c.vpos == Subscript)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    m_formats.insert(c, f);
    return f;
}

} // namespace

bool RtfReader::read(QIODevice *device, QTextDocument *document)
{
    m_errorString.clear();
    if (!device || !device->isReadable()) {
        m_errorString = QStringLiteral("Soubor nelze číst.");
        return false;
    }
    return read(device->readAll(), document);
}

bool RtfReader::read(const QByteArray &data, QTextDocument *document)
{
    m_errorString.clear();
    qsizetype start = 0;
    while (start < data.size() && std::isspace(static_cast<unsigned char>(data.at(start))))
        ++start;
    if (!QByteArrayView(data).sliced(start).startsWith("{\\rtf")) {
        m_errorString = QStringLiteral("Soubor není dokument RTF.");
        return false;
    }
    Parser parser(data, document);
    parser.run();
    return true;
}
