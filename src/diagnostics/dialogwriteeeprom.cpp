/*
 * A modal dialog that asks for a hex address of up to four digits and hex data of up to
 * MaxDataBytes bytes. Both fields start from the last values saved in settings. address() and
 * data() save the fields' text again each time they are called. OK is enabled only while isValid
 * holds, and done() turns an accept of invalid input into a reject.
 */
#include "dialogwriteeeprom.h"

#include "dialogflags.h"
#include "frame.h"
#include "settings.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

static_assert(DialogWriteEeprom::MaxDataBytes == MaxKastrelPacketSize - 4,
              "a write packet fits the smaller frame of the two links");

DialogWriteEeprom::DialogWriteEeprom(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DialogWriteEeprom"));
    setWindowTitle(tr("Write to device EEPROM"));
    setCloseButtonOnly(this);
    setModal(true);
    resize(346, 86);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("Memory address:"), this), 0, 0);
    m_address = new QLineEdit(this);
    m_address->setObjectName(QStringLiteral("leMemoryAddress"));
    grid->addWidget(m_address, 0, 1);
    grid->addWidget(new QLabel(tr("Data (hex form w/o 0x prefix):"), this), 1, 0);
    m_data = new QLineEdit(this);
    m_data->setObjectName(QStringLiteral("leData"));
    grid->addWidget(m_data, 1, 1);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    m_buttons->setObjectName(QStringLiteral("buttonBox"));
    grid->addWidget(m_buttons, 2, 0, 1, 2);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]*$"));
    m_address->setValidator(new QRegularExpressionValidator(hex, m_address));
    m_data->setValidator(new QRegularExpressionValidator(hex, m_data));
    // Four hex digits allow addresses up to 0xFFFF. The data field allows two digits per byte.
    m_address->setMaxLength(4);
    m_data->setMaxLength(2 * MaxDataBytes);

    // Room for the address's digits and a good stretch of data, whatever
    // the labels' length in the language in use.
    const QFontMetrics metrics = m_data->fontMetrics();
    m_address->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("FFFFFFFF")) + 16);
    m_data->setMinimumWidth(metrics.horizontalAdvance(QString(32, QLatin1Char('F'))) + 16);
    resize(qMax(width(), sizeHint().width()), qMax(height(), sizeHint().height()));

    // The text is restored before textChanged is connected, so updateOkButton is called explicitly
    // for the restored values.
    m_data->setText(appSettings.value(QLatin1String(SettingsKey::WriteEepromLastData)).toString());
    m_address->setText(appSettings.value(QLatin1String(SettingsKey::WriteEepromLastAddress)).toString());
    connect(m_address, &QLineEdit::textChanged, this, &DialogWriteEeprom::updateOkButton);
    connect(m_data, &QLineEdit::textChanged, this, &DialogWriteEeprom::updateOkButton);
    updateOkButton();
}

DialogWriteEeprom::~DialogWriteEeprom() = default;

// Saving the text is a side effect of reading the value, so the next dialog shows it.
QByteArray DialogWriteEeprom::data()
{
    appSettings.setValue(QLatin1String(SettingsKey::WriteEepromLastData), m_data->text());
    return QByteArray::fromHex(m_data->text().toLatin1());
}

quint32 DialogWriteEeprom::address()
{
    appSettings.setValue(QLatin1String(SettingsKey::WriteEepromLastAddress), m_address->text());
    // Parsed as base 16; isValid has already ruled out empty text.
    return m_address->text().toUInt(nullptr, 16);
}

// An odd digit count rounds up to whole bytes; for example, "ABC" counts as 2 bytes. The copies
// exist because validate takes its text by non-const reference. pos is reused for both calls.
bool DialogWriteEeprom::isValid() const
{
    const int addressDigits = m_address->text().size();
    const int dataDigits = m_data->text().size();
    QString address = m_address->text();
    QString data = m_data->text();
    int pos = 0;
    return addressDigits >= 1 && addressDigits <= 4 && dataDigits >= 1 && (dataDigits + 1) / 2 <= MaxDataBytes
           && m_address->validator()->validate(address, pos) == QValidator::Acceptable
           && m_data->validator()->validate(data, pos) == QValidator::Acceptable;
}

// Whatever route accepts the dialog, invalid input ends it as Rejected.
void DialogWriteEeprom::done(int result)
{
    if (result == Accepted && !isValid())
        result = Rejected;
    QDialog::done(result);
}

void DialogWriteEeprom::updateOkButton()
{
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(isValid());
}
