#pragma once

#include <QByteArray>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace koru42 {

// A QR code of `text`: dark modules on white, scaled to whole pixels per module and centred. Medium error
// correction (a scratched or glaring screen still scans) and a quiet zone of `quietZone` modules.
class QrCodeImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(int quietZone READ quietZone WRITE setQuietZone NOTIFY quietZoneChanged)
    // Modules per side without the quiet zone; 0 when there is nothing to draw.
    Q_PROPERTY(int moduleCount READ moduleCount NOTIFY textChanged)
public:
    explicit QrCodeImage(QQuickItem* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    int quietZone() const { return quietZone_; }
    void setQuietZone(int modules);
    int moduleCount() const { return size_; }
    // Whether the module at (x, y) is dark.
    Q_INVOKABLE bool isDark(int x, int y) const;

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void textChanged();
    void quietZoneChanged();

private:
    QString text_;
    int quietZone_ = 2;
    int size_ = 0;
    QByteArray modules_; // size_ × size_, row by row, 1 = dark
};

} // namespace koru42
