#pragma once

#include <QMetaType>
#include <QObject>

#include <functional>

// What a batch offers of the firmware window's controls; the window follows
// `changed`. The upload's stop is no offer: the upload half shows it while
// an upload of ours runs (UploadHalf).
class FirmwareBatchControls : public QObject
{
    Q_OBJECT
public:
    struct State
    {
        bool uploadGroup = true; // the upload half as a whole
        bool upload = false;     // a new upload or update may be chosen
        bool stopUpdate = false;
    };

    explicit FirmwareBatchControls(QObject *parent = nullptr);

    const State &state() const { return m_state; }
    void change(const std::function<void(State &)> &change);
    // A new upload or update may be chosen; with `updateToo` no update runs either.
    void uploadIdle(bool updateToo = false);
    // Offers the upload (true and the upload half) or not (false).
    void setUploadEnabled(bool enabled);

signals:
    void changed(const FirmwareBatchControls::State &state);

private:
    State m_state;
};

Q_DECLARE_METATYPE(FirmwareBatchControls::State)
