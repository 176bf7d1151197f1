#pragma once

#include <QMetaType>
#include <QObject>

#include <functional>

// Which controls of the firmware window fit what a batch runs; the window
// follows `changed`.
class FirmwareBatchControls : public QObject
{
    Q_OBJECT
public:
    struct State
    {
        bool uploadGroup = true; // the upload half as a whole
        bool upload = false;     // a new upload or update may be chosen
        bool stopUpload = false;
        bool stopUpdate = false;
    };

    explicit FirmwareBatchControls(QObject *parent = nullptr);

    const State &state() const { return m_state; }
    void change(const std::function<void(State &)> &change);
    // A new upload or update may be chosen; with `updateToo` no update runs either.
    void uploadIdle(bool updateToo = false);
    // Offers the upload (true) or only its stop (false).
    void setUploadEnabled(bool enabled);

signals:
    void changed(const FirmwareBatchControls::State &state);

private:
    State m_state;
};

Q_DECLARE_METATYPE(FirmwareBatchControls::State)
