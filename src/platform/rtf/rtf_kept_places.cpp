/*
 * Puts kept RTF back around fragments, remembering what the last one carried so that a shared
 * piece is written once.
 */
#include "platform/rtf/rtf_kept_places.h"

#include "platform/rtf/rtf_model.h"

namespace RtfKeptPlaces {

void Writing::before(const QTextCharFormat &format, QByteArray *out)
{
    const QByteArray before = RtfModel::get(format, RtfModel::KeptBefore);
    const bool apart = RtfModel::get(format, RtfModel::KeptApart);
    if (!before.isEmpty() && (before != m_lastBefore || apart != m_lastApart))
        out->append(before);
    // Remembered even when empty, so the same RTF is written again after a fragment without any.
    m_lastBefore = before;
    m_lastApart = apart;
}

void Writing::after(const QTextCharFormat &format, QByteArray *out)
{
    out->append(RtfModel::get(format, RtfModel::KeptAfter));
}

} // namespace RtfKeptPlaces
