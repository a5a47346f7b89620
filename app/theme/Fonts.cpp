/*
 * Registers each bundled face from the Qt resources with the font database, then sets a 14-pixel
 * Inter as the application font, so the family has to be registered before it is named.
 */
#include "Fonts.h"

#include <QDebug>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLoggingCategory>

namespace koru42 {

namespace {
Q_LOGGING_CATEGORY(lcTheme, "koru42.theme")
} // namespace

void loadBundledFonts() {
    static const char* const files[] = {":/fonts/Inter-Regular.otf", ":/fonts/Inter-Medium.otf",
                                        ":/fonts/Inter-SemiBold.otf", ":/fonts/Inter-Bold.otf",
                                        ":/fonts/SpaceGrotesk-Bold.ttf"};
    for (const char* file : files) {
        // A negative id means the face was not registered; it is only logged, and the remaining
        // faces still load.
        if (QFontDatabase::addApplicationFont(QString::fromLatin1(file)) < 0)
            qCWarning(lcTheme) << "fonts: cannot load" << file;
    }
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(14);
    QGuiApplication::setFont(font);
}

} // namespace koru42
