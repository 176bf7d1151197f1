/*
 * Runs the write-settings panel as a small state machine. The owner calls setState(), and the
 * button only emits write(). While in WritingSettings, a timer moves the progress bar one step per
 * tick; when the bar reaches its maximum, the panel emits timeout() and falls back to HasChanges
 * with a time-out notice. The notice a state shows can depend on the state held before it, so
 * m_state is only updated after the switch.
 */
#include "widgetdevicewritesettings.h"
#include "ui_widgetdevicewritesettings.h"

#include "resourcecache.h"

WidgetDeviceWriteSettings::WidgetDeviceWriteSettings(const QString &text, QWidget *parent)
    : QWidget(parent), ui(new Ui::WidgetDeviceWriteSettings), m_text(text)
{
    ui->setupUi(this);
    ui->pbWriteSettings->setIcon(ResourceCache::icon(QStringLiteral(":/icons/images/icons/png/save.png")));
    ui->description->setText(m_text);
    ui->answer->hide();

    // The click only re-emits write(); the panel does not change its own state on it.
    connect(ui->pbWriteSettings, &QPushButton::clicked, this, &WidgetDeviceWriteSettings::write);
    connect(&m_timer, &QTimer::timeout, this, &WidgetDeviceWriteSettings::incrementProgress);
    // The time-out goes out as a signal that others can also connect to; onTimeout() then turns it
    // into HasChanges.
    connect(this, &WidgetDeviceWriteSettings::timeout, this, &WidgetDeviceWriteSettings::onTimeout);
    m_timer.setInterval(1000);

    setState(NoChanges); // the state held counts as NoChanges: no notice
    // Kept equal to the maximum set below, so that setTimeout() sees the maximum as following the
    // time-out and moves it along.
    m_timeout = 100;
    setMaximum(100);
}

WidgetDeviceWriteSettings::~WidgetDeviceWriteSettings()
{
    delete ui;
}

void WidgetDeviceWriteSettings::setText(const QString &text)
{
    m_text = text;
    ui->description->setText(m_text);
}

void WidgetDeviceWriteSettings::showIdle(bool buttonEnabled)
{
    ui->pbWriteSettings->setText(tr("Press to write settings"));
    ui->pbWriteSettings->setEnabled(buttonEnabled);
    ui->progressBar->setValue(0);
    ui->progressBar->setEnabled(false);
    m_timer.stop();
}

void WidgetDeviceWriteSettings::setState(state_t state)
{
    const QString waitNotice = tr("<div style=\"text-align: center; color:green; font-size: x-large; "
                                  "margin-left:20px\">Please wait...</div>");
    const QString timeoutNotice = tr("<div style=\"text-align: center; color:red; font-size: x-large; "
                                     "margin-left:20px\">Timeout, please try again...</div>");
    const QString savedNotice = tr("<br><div style=\"text-align: center; font-size:x-large; color: blue; "
                                   "margin-left:20px\">Settings saved!</div>");
    switch (state) {
    // A write that ends in NoChanges counts as success and shows the saved notice; coming from any
    // other state, the description is left as it is.
    case NoChanges:
        if (m_state == WritingSettings)
            ui->description->setText(m_text + savedNotice);
        showIdle(false);
        break;
    // Leaving a time-out shows its notice, and leaving a write some other way drops the wait
    // notice; from other states the description is kept.
    case HasChanges:
        if (m_state == NoChanges || m_state == SettingsSaved)
            setAnswer(QString(), false);
        if (m_state == WriteTimeout)
            ui->description->setText(m_text + timeoutNotice);
        else if (m_state == WritingSettings)
            ui->description->setText(m_text); // the write failed: no more waiting
        showIdle(true);
        break;
    // The bar restarts at 0 on every write; with the 1000 ms tick and a maximum of 100, the
    // time-out comes after about 100 s.
    case WritingSettings:
        ui->description->setText(m_text + waitNotice);
        ui->pbWriteSettings->setText(tr("Writing settings..."));
        ui->pbWriteSettings->setEnabled(false);
        ui->progressBar->setValue(0);
        ui->progressBar->setEnabled(true);
        m_timer.start();
        break;
    case SettingsSaved:
        ui->description->setText(m_text + savedNotice);
        showIdle(false);
        break;
    // Unknown values change nothing on screen and leave the timer as it is.
    default:
        break;
    }
    // The state is stored only after the switch, which compares against the old one; stateChanged
    // is emitted even when the state did not change.
    m_state = state;
    emit stateChanged(state);
}

void WidgetDeviceWriteSettings::setAnswer(const QString &text, bool failed)
{
    // An empty text never counts as failed, so answerFailed() is false whenever no answer is
    // shown.
    m_answerFailed = failed && !text.isEmpty();
    ui->answer->setText(text);
    ui->answer->setStyleSheet(m_answerFailed ? QStringLiteral("color: #c00000; font-weight: bold;") : QString());
    ui->answer->setVisible(!text.isEmpty());
}

QString WidgetDeviceWriteSettings::answer() const
{
    return ui->answer->text();
}

void WidgetDeviceWriteSettings::setMaximum(int maximum)
{
    ui->progressBar->setMaximum(maximum);
}

int WidgetDeviceWriteSettings::maximum() const
{
    return ui->progressBar->maximum();
}

void WidgetDeviceWriteSettings::setTimeout(int seconds)
{
    // With time-out and maximum both at 100, setTimeout(30) sets the maximum to 30; after
    // setMaximum(50), setTimeout(30) leaves it at 50, since 50 differs from the previous 100.
    const int previous = m_timeout;
    m_timeout = seconds;
    if (ui->progressBar->maximum() == previous)
        ui->progressBar->setMaximum(seconds);
}

void WidgetDeviceWriteSettings::setTickInterval(int milliseconds)
{
    m_timer.setInterval(milliseconds);
}

void WidgetDeviceWriteSettings::incrementProgress()
{
    // Ticks that come outside a write do nothing, for example after an unknown state left the
    // timer running.
    if (m_state != WritingSettings)
        return;
    ui->progressBar->setValue(ui->progressBar->value() + 1);
    if (ui->progressBar->value() == ui->progressBar->maximum())
        emit timeout();
}

void WidgetDeviceWriteSettings::onTimeout()
{
    // Set without emitting anything, so that setState(HasChanges) shows the time-out notice and
    // keeps the last answer; observers only see HasChanges.
    m_state = WriteTimeout;
    setState(HasChanges);
}
