#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace koru42 {

// A channel number typed on the live player: the last four digits count, shown as they come, and
// the number is asked for once no digit followed for a moment.
class ChannelDigits : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString digits READ digits NOTIFY digitsChanged)
public:
    explicit ChannelDigits(QObject* parent = nullptr);

    const QString& digits() const { return digits_; }
    Q_INVOKABLE void type(int digit);

    // Tests shorten the waits.
    void setTimeScale(double scale) { timeScale_ = scale; }

Q_SIGNALS:
    void digitsChanged();
    // 0 when what was typed is no number.
    void numberRequested(int number);
    // The digits so far, to be shown for `ms`.
    void flashRequested(const QString& text, int ms);

private:
    void finish();

    QString digits_;
    double timeScale_ = 1;
    QTimer timer_;
};

} // namespace koru42
