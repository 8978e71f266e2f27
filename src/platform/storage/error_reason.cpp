/*
 * Turns an errno value into a fixed Czech sentence through a single switch. Codes that would tell
 * the user the same thing share a case, and a number without a case still gets a sentence that
 * carries it. The code keeps no state and never reads errno itself.
 */
#include "platform/storage/error_reason.h"

#include <cerrno>

namespace ErrorReason {

// The caller must save errno right after the failing call and pass it in, since later calls may
// overwrite it.
QString ofErrno(int error)
{
    switch (error) {
    case ENOSPC:
        return QStringLiteral("Na disku není místo.");
    // Kept apart from ENOSPC because a user's quota can run out while the disk still has free
    // space.
    case EDQUOT:
        return QStringLiteral("Byla překročena disková kvóta.");
    case EFBIG:
    case EOVERFLOW:
        return QStringLiteral("Soubor je na tento disk příliš velký.");
    case ENOENT:
        return QStringLiteral("Soubor nebo složka neexistuje.");
    case ENOTDIR:
        return QStringLiteral("Část cesty není složka.");
    case EISDIR:
        return QStringLiteral("Je to složka, ne soubor.");
    case EEXIST:
        return QStringLiteral("Soubor tohoto jména už existuje.");
    case ENOTEMPTY:
        return QStringLiteral("Složka není prázdná.");
    case EACCES:
        return QStringLiteral("Chybí oprávnění k přístupu.");
    case EPERM:
        return QStringLiteral("Operace není povolena.");
    case EROFS:
        return QStringLiteral("Disk je připojen jen pro čtení.");
    case ETXTBSY:
    case EBUSY:
        return QStringLiteral("Soubor nebo zařízení je právě používáno.");
    case ENAMETOOLONG:
        return QStringLiteral("Jméno souboru je příliš dlouhé.");
    case ELOOP:
        return QStringLiteral("Cesta obsahuje příliš mnoho symbolických odkazů.");
    case EINVAL:
        return QStringLiteral("Jméno souboru nebo operace není na tomto disku přípustná.");
    case EXDEV:
        return QStringLiteral("Soubor nelze přesunout na jiný disk.");
    case EMLINK:
        return QStringLiteral("Příliš mnoho odkazů.");
    case EIO:
        return QStringLiteral("Chyba vstupu a výstupu při práci s diskem.");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("Zařízení neexistuje.");
    // EMFILE is the limit of this process, ENFILE that of the whole system; the user sees one
    // sentence for both.
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Je otevřeno příliš mnoho souborů.");
    case ENOMEM:
        return QStringLiteral("Nedostatek paměti.");
    case EAGAIN:
        return QStringLiteral("Soubor je dočasně nedostupný.");
    case EINTR:
        return QStringLiteral("Operace byla přerušena.");
    case ESTALE:
        return QStringLiteral("Soubor na síťovém disku už není platný.");
    case ETIMEDOUT:
        return QStringLiteral("Vypršel časový limit.");
    case ENOTCONN:
    case ECONNRESET:
    case ECONNABORTED:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
        return QStringLiteral("Spojení se síťovým diskem je přerušeno.");
    case ENOLCK:
        return QStringLiteral("Soubor nelze zamknout.");
    case EOPNOTSUPP:
        return QStringLiteral("Tento disk operaci nepodporuje.");
    // Zero means no error code was recorded, so without this case the default would show a
    // meaningless number 0.
    case 0:
        return QStringLiteral("Neznámá chyba.");
    // The number is put in place of %1, so an unlisted code 9999 ends the sentence with "číslo
    // 9999.".
    default:
        return QStringLiteral("Systémová chyba číslo %1.").arg(error);
    }
}

} // namespace ErrorReason
