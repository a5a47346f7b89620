/*
 * Builds each failure of reading a guide as an ImportException that carries one translated
 * sentence for the user.
 */
#include "GuideErrors.h"

#include "Localization.h"

namespace koru42 {

ImportException guideNotXmltv() {
    return ImportException(tr(QStringLiteral("Die Quelle liefert keinen Programmführer (kein XMLTV).")));
}

ImportException guideIsWebPage() {
    return ImportException(
        tr(QStringLiteral("Statt des Programmführers kam eine Webseite – bitte die EPG-Adresse prüfen.")));
}

ImportException guideTruncated() {
    return ImportException(
        tr(QStringLiteral("Der Programmführer ist unvollständig – die Datei bricht vorzeitig ab.")));
}

ImportException guideDamaged() {
    return ImportException(
        tr(QStringLiteral("Der Programmführer ist beschädigt und lässt sich nicht entpacken.")));
}

ImportException guideTooLarge(qint64 limit) {
    return ImportException(
        tr(QStringLiteral("Der Programmführer ist größer als {limit} MB – Laden abgebrochen."),
           {{QStringLiteral("limit"), limit / (1024 * 1024)}}));
}

} // namespace koru42
