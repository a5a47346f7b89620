#pragma once

#include "TestSupport.h"

#include "AppServices.h"
#include "ImageCache.h"
#include "Localization.h"
#include "Store.h"
#include "TvFocus.h"

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace koru42::test {

// The real application window (Main.qml with the shell) over a real store in a temp dir.
struct Ui {
    TempDir dir;
    // With `readOnlyStore`: the store (made beforehand) refuses changes while the window lives.
    std::unique_ptr<WriteProtection> storeProtection;
    std::unique_ptr<AppServices> services;
    QQmlApplicationEngine engine;
    QQuickWindow* window = nullptr;

    // `engineOptions` go to the media engine (tests that play: no audio or video output). With a
    // `storePath` the window starts over that store (made by an earlier window: a restart) instead of a
    // new one in its own temp dir. Without a `portal` (a local one) nothing is sent to any portal.
    explicit Ui(QSize size = QSize(1280, 720), bool readOnlyStore = false, EngineOptions engineOptions = {},
                const QString& storePath = QString(), PortalEndpoint portal = {}) {
        const QString path = storePath.isEmpty() ? dir.file(QStringLiteral("katalog.sqlite")) : storePath;
        if (readOnlyStore) {
            {
                Store made(path);
                await(made.ensureDemoCatalog());
            }
            storeProtection = std::make_unique<WriteProtection>(path);
            if (!storeProtection->active())
                return;
        }
        services.reset(await(AppServices::start(path, std::move(engineOptions), std::move(portal))));
        // Leaving the program (Escape at the top, the power button) ends the test's window, not the test.
        services->setEnd([] {});
        ServiceScope::setInstance(services.get());
        registerTranslationEngine(&engine);
        installImageCache(&engine, dir.file(QStringLiteral("images")));
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.load(QUrl(QStringLiteral("qrc:/Koru42/Shell/Main.qml")));
        if (engine.rootObjects().isEmpty())
            return;
        window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        window->resize(size);
        window->requestActivate();
        if (!QTest::qWaitForWindowActive(window))
            ADD_FAILURE() << "the window did not become active";
        settle();
        TvFocus::instance()->setKeyboardMode(true);
    }
    ~Ui() {
        engine.clearComponentCache();
        ServiceScope::setInstance(nullptr);
    }

    void resize(QSize size) {
        window->resize(size);
        settle();
    }
    // Lets bindings, loaders and polish catch up.
    void settle(int ms = 60) {
        QTest::qWait(ms);
        if (contentTaken)
            hideTabScreen();
    }
    void hideTabScreen() {
        QQuickItem* area = item("tabContent");
        if (auto* screen = area ? area->property("item").value<QQuickItem*>() : nullptr) {
            screen->setVisible(false);
            screen->setEnabled(false);
        }
    }
    bool contentTaken = false;

    static QQuickItem* find(QQuickItem* root, const QString& name) {
        if (!root)
            return nullptr;
        if (root->objectName() == name && root->isVisible())
            return root;
        const auto children = root->childItems();
        for (QQuickItem* child : children) {
            if (QQuickItem* hit = find(child, name))
                return hit;
        }
        return nullptr;
    }
    QQuickItem* item(const char* name) const {
        return find(window->contentItem(), QString::fromLatin1(name));
    }
    QQuickItem* focused() const { return window->activeFocusItem(); }
    QString focusedName() const { return focused() ? focused()->objectName() : QString(); }

    void key(Qt::Key k, int holdMs = 0) {
        QTest::keyPress(window, k);
        if (holdMs > 0)
            QTest::qWait(holdMs);
        QTest::keyRelease(window, k);
        settle(20);
    }
    void click(QQuickItem* target) {
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
        settle(20);
    }

    // Builds a QML snippet (which imports every module of ours) into the item named `parentName`.
    QQuickItem* add(const QByteArray& qml, const char* parentName = "tabContent") {
        QQmlComponent component(&engine);
        component.setData(
            "import QtQuick\nimport Koru42.Theme\nimport Koru42.Focus\nimport Koru42.Controls\nimport "
            "Koru42.L10n\nimport Koru42.Services\nimport Koru42.Player\nimport Koru42.Update\nimport "
            "Koru42.Settings\nimport Koru42.Shell\n" +
                qml,
            QUrl(QStringLiteral("qrc:/test/Added.qml")));
        auto* made = qobject_cast<QQuickItem*>(component.create());
        if (!made) {
            ADD_FAILURE() << component.errorString().toStdString();
            return nullptr;
        }
        QQmlEngine::setObjectOwnership(made, QQmlEngine::JavaScriptOwnership);
        QQuickItem* parent = item(parentName);
        // The content area is the test's alone: the tab's own screen steps aside, also when a tab
        // switch builds another one.
        if (parent && qstrcmp(parentName, "tabContent") == 0) {
            contentTaken = true;
            hideTabScreen();
        }
        made->setParentItem(parent);
        made->setParent(parent);
        settle();
        return made;
    }

    QString shellTab() const { return item("shell")->property("currentTab").toString(); }
};

} // namespace koru42::test
