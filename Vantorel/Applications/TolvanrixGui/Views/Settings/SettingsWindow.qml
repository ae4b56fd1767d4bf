import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Layouts 1.1
import QtQuick.Window 2.2
import "../../Controls" as OurControls
import "../../Styles" as OurStyles

// The general settings and the bookmarks. Controls change the settings at once, so the main window follows
// every change; OK and Apply write "vantorel.settings", while Cancel and closing read it again, which
// undoes whatever was not saved.
Window {
    id: settingsWindow

    readonly property var _settings: typeof gl_main !== "undefined" && gl_main && gl_main.settingsData
                                     ? gl_main.settingsData : null
    readonly property string _hack: OurStyles.ControlStyles.hack

    title: qsTr("Settings") + _hack
    width: 440
    height: 450
    minimumWidth: 440
    minimumHeight: 450
    modality: Qt.ApplicationModal
    color: OurStyles.ControlStyles.theme.backgroundPanel1

    function loadAll() {
        if (_settings)
            _settings.loadAll();
    }

    function saveAll() {
        if (_settings && _settings.isDirty === true)
            _settings.saveAll();
    }

    // 0 General, 1 Bookmarks.
    function setTab(tabNumber) {
        tabs.currentIndex = tabNumber;
    }

    Component.onCompleted: loadAll()

    onVisibleChanged: {
        if (!visible) {
            loadAll();
            settingsWindow.destroy();
        }
    }

    Action {
        id: okAction
        objectName: "okAction"
        text: qsTr("OK") + settingsWindow._hack
        onTriggered: {
            settingsWindow.saveAll();
            settingsWindow.close();
        }
    }
    Action {
        id: cancelAction
        objectName: "cancelAction"
        text: qsTr("Cancel") + settingsWindow._hack
        onTriggered: {
            settingsWindow.loadAll();
            settingsWindow.close();
        }
    }
    Action {
        id: applyAction
        objectName: "applyAction"
        text: qsTr("Apply") + settingsWindow._hack
        enabled: settingsWindow._settings !== null && settingsWindow._settings.isDirty === true
        onTriggered: settingsWindow.saveAll()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        focus: true
        Component.onCompleted: forceActiveFocus()

        Keys.onEscapePressed: cancelAction.trigger()
        Keys.onReturnPressed: okAction.trigger()

        OurControls.TabControl {
            id: tabs
            objectName: "settingsTabs"
            Layout.fillWidth: true
            Layout.fillHeight: true

            Tab {
                title: qsTr("General") + settingsWindow._hack
                source: "General/SettingsGeneralTab.qml"
            }
            Tab {
                title: qsTr("Bookmarks") + settingsWindow._hack
                source: "Bookmarks/SettingsBookmarksTab.qml"
            }
        }

        OurControls.ButtonBand {
            OurControls.ButtonWhite { objectName: "OK"; action: okAction }
            OurControls.ButtonWhite { objectName: "Cancel"; action: cancelAction }
            OurControls.ButtonWhite { objectName: "Apply"; action: applyAction }
        }
    }
}
