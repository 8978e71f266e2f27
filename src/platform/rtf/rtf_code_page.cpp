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

QByteArray converterName(int codePage)
{
    // Remembered, since looking a converter up by name is slow; a file cannot
    // make the list grow without end.
    static QHash<int, QByteArray> known;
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
    // The Mac code pages, by the converter Qt has for each or, where it has
    // none, by the one that puts the same letters on the same bytes.
    case 10000:
    case 10010: // Romanian
    case 10079: // Icelandic
    case 10082: // Croatian
        names = {"macintosh"};
        break;
    case 10001:
        names = {"Shift_JIS"};
        break;
    case 10002:
        names = {"Big5"};
        break;
    case 10003:
        names = {"EUC-KR"};
        break;
    case 10004:
        names = {"ISO-8859-6"};
        break;
    case 10005:
        names = {"ISO-8859-8"};
        break;
    case 10006:
        names = {"x-mac-greek"};
        break;
    case 10007:
    case 10017: // Ukrainian
        names = {"x-mac-cyrillic"};
        break;
    case 10008:
        names = {"GBK", "GB2312"};
        break;
    case 10021:
        names = {"TIS-620", "windows-874"};
        break;
    case 10029:
        names = {"x-mac-centraleurroman"};
        break;
    case 10081:
        names = {"x-mac-turkish"};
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
