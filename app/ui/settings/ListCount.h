#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace koru42 {

// The count line of the curation list shown ("3 von 10 sichtbar"), empty until the first report.
// Lists report while their rows are being built; the text changes only afterwards, from the event
// loop, so a report never rebinds what is being laid out.
class ListCount : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
public:
    explicit ListCount(QObject* parent = nullptr);

    QString text() const { return text_; }
    // Sets the text for `visible` of `total` entries; nothing happens when it would not change.
    Q_INVOKABLE void report(int visible, int total);

Q_SIGNALS:
    void textChanged();

private:
    void apply();
    QString textFor(int visible, int total) const;

    QString text_;
    std::optional<QString> pending_;
    std::optional<std::pair<int, int>> last_;
};

} // namespace koru42
