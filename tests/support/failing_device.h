#pragma once

#include <QIODevice>

#include <algorithm>

// A device for writing that passes the first limit bytes on to another device
// and then fails as a full disk or a lost network share does, with "No space
// left on device". It is open for writing once made.
class FailingDevice : public QIODevice {
public:
    FailingDevice(QIODevice *target, qint64 limit)
        : m_target(target)
        , m_limit(limit)
    {
        open(QIODevice::WriteOnly);
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override
    {
        const qint64 room = m_limit - m_written;
        if (room <= 0) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        const qint64 taken = m_target->write(data, std::min(length, room));
        m_written += taken;
        if (taken < length) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        return taken;
    }

private:
    QIODevice *m_target;
    qint64 m_limit;
    qint64 m_written = 0;
};
