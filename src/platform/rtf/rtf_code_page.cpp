#include "platform/rtf/rtf_code_page.h"

#include <QHash>
#include <QList>

namespace RtfCodePage {

int forCharset(int charset)
{
    switch (charset) {
    case 0:
        return 1252;
    case 2:
        return 1252; // symbol fonts: the bytes as they are
    // The Mac character sets
    case 77:
        return 10000; // Roman
    case 78:
        return 10001; // Japanese
    case 79:
    case 82:
        return 10003; // Korean (and Johab, read as Korean)
    case 80:
        return 10008; // Chinese Simplified
    case 81:
        return 10002; // Chinese Traditional
    case 83:
        return 10005; // Hebrew
    case 84:
        return 10004; // Arabic
    case 85:
        return 10006; // Greek
    case 86:
        return 10081; // Turkish
    case 87:
        return 10021; // Thai
    case 88:
        return 10029; // Central European
    case 89:
        return 10007; // Cyrillic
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

namespace {

// The converters that read a code page, the first that Qt has counting.
struct Converters {
    int codePage;
    const char *name;
    const char *otherName;
};

// The Mac code pages go by the converter Qt has for each or, where it has
// none, by the one that puts the same letters on the same bytes. Code pages
// not listed go by their Windows name.
constexpr Converters kConverters[] = {
    {932, "windows-31j", "Shift_JIS"},
    {936, "windows-936", "GBK"},
    {949, "windows-949", "cp949"},
    {950, "windows-950", "Big5"},
    {437, "IBM437", nullptr},
    {850, "IBM850", nullptr},
    {10000, "macintosh", nullptr},
    {10010, "macintosh", nullptr}, // Romanian
    {10079, "macintosh", nullptr}, // Icelandic
    {10082, "macintosh", nullptr}, // Croatian
    {10001, "Shift_JIS", nullptr},
    {10002, "Big5", nullptr},
    {10003, "EUC-KR", nullptr},
    {10004, "ISO-8859-6", nullptr},
    {10005, "ISO-8859-8", nullptr},
    {10006, "x-mac-greek", nullptr},
    {10007, "x-mac-cyrillic", nullptr},
    {10017, "x-mac-cyrillic", nullptr}, // Ukrainian
    {10008, "GBK", "GB2312"},
    {10021, "TIS-620", "windows-874"},
    {10029, "x-mac-centraleurroman", nullptr},
    {10081, "x-mac-turkish", nullptr},
    {20932, "EUC-JP", nullptr},
    {65001, "UTF-8", nullptr},
};

QList<QByteArray> converterNames(int codePage)
{
    for (const Converters &c : kConverters) {
        if (c.codePage != codePage)
            continue;
        QList<QByteArray> names{c.name};
        if (c.otherName)
            names.append(c.otherName);
        return names;
    }
    if (codePage > 0)
        return {"windows-" + QByteArray::number(codePage), "cp" + QByteArray::number(codePage)};
    return {};
}

} // namespace

QByteArray converterName(int codePage)
{
    // Remembered, since looking a converter up by name is slow; a file cannot
    // make the list grow without end.
    static QHash<int, QByteArray> known;
    const auto it = known.constFind(codePage);
    if (it != known.constEnd())
        return *it;
    QByteArray found = "windows-1252";
    for (const QByteArray &name : converterNames(codePage)) {
        if (QStringDecoder(name.constData()).isValid()) {
            found = name;
            break;
        }
    }
    if (known.size() < 4096)
        known.insert(codePage, found);
    return found;
}

const ByteTable &byteTable(int codePage)
{
    // One table per converter, however many code pages lead to it.
    static QHash<QByteArray, std::shared_ptr<const ByteTable>> tables;
    const QByteArray name = converterName(codePage);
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
    return *slot;
}

const UnitTable &unitTable(int codePage)
{
    static QHash<QByteArray, std::shared_ptr<const UnitTable>> tables;
    const QByteArray name = converterName(codePage);
    auto &slot = tables[name];
    if (!slot) {
        auto table = std::make_shared<UnitTable>();
        table->fill(0);
        const ByteTable &bytes = byteTable(codePage);
        for (int b = 0x80; b < 0x100; ++b) {
            const char16_t c = bytes[b];
            if (c >= 0x80 && c != QChar::ReplacementCharacter)
                (*table)[c] = static_cast<unsigned char>(b);
        }
        slot = table;
    }
    return *slot;
}

std::unique_ptr<QStringDecoder> decoder(int codePage)
{
    if (codePage == 65001)
        return std::make_unique<QStringDecoder>(QStringConverter::Utf8);
    return std::make_unique<QStringDecoder>(converterName(codePage).constData());
}

} // namespace RtfCodePage
