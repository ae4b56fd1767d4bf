import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Layouts 1.1
import QtQuick.Window 2.2
import "../../../Controls" as OurControls
import "../../../Styles" as OurStyles
import "Shares" as SharesTabs
import "Users" as UsersTabs
import "Advanced" as AdvancedTabs

// Edits a server's shares, users and advanced settings. The copy is read from the server when the window
// opens; OK and Apply save it, and however the window closes the copy is read again, so that unsaved
// edits are thrown away.
Window {
    id: configurationWindow

    // The session view model, injected at creation.
    property var session: null
    readonly property var _configuration: session ? session.configuration : null
    readonly property bool _isDirty: _configuration !== null && _configuration.isDirty === true

    function save() {
        if (_isDirty)
            _configuration.saveAll();
    }

    function load(selectFirstRowAfterLoad) {
        if (_configuration)
            _configuration.loadAll(selectFirstRowAfterLoad);
    }

    title: qsTr("Server Configuration") + OurStyles.ControlStyles.hack
    width: 800
    height: 600
    minimumWidth: 800
    minimumHeight: 600
    modality: Qt.ApplicationModal
    color: OurStyles.ControlStyles.theme.backgroundPanel1

    Component.onCompleted: load(true)

    onVisibleChanged: {
        if (!visible) {
            load(false);
            configurationWindow.destroy();
        }
    }

    Action {
        id: okAction
        text: qsTr("OK") + OurStyles.ControlStyles.hack
        onTriggered: {
            configurationWindow.save();
            configurationWindow.close();
        }
    }
    Action {
        id: cancelAction
        text: qsTr("Cancel") + OurStyles.ControlStyles.hack
        onTriggered: {
            configurationWindow.load(false);
            configurationWindow.close();
        }
    }
    Action {
        id: applyAction
        text: qsTr("Apply") + OurStyles.ControlStyles.hack
        enabled: configurationWindow._isDirty
        onTriggered: configurationWindow.save()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        focus: true

        // Only keys that no control inside has taken arrive here.
        Keys.onReturnPressed: okAction.trigger()
        Keys.onEnterPressed: okAction.trigger()
        Keys.onEscapePressed: cancelAction.trigger()

        OurControls.TabControl {
            id: tabs
            objectName: "configurationTabs"
            Layout.fillWidth: true
            Layout.fillHeight: true

            Tab {
                title: (configurationWindow._configuration ? configurationWindow._configuration.sharesDirtyPrefix : "")
                       + qsTr("Shares") + OurStyles.ControlStyles.hack
                active: true
                SharesTabs.SharesTab {}
            }
            Tab {
                title: (configurationWindow._configuration ? configurationWindow._configuration.usersDirtyPrefix : "")
                       + qsTr("Users") + OurStyles.ControlStyles.hack
                active: true
                UsersTabs.UsersTab {}
            }
            Tab {
                title: (configurationWindow._configuration ? configurationWindow._configuration.advancedDirtyPrefix : "")
                       + qsTr("Advanced") + OurStyles.ControlStyles.hack
                active: true
                AdvancedTabs.AdvancedTab {}
            }
        }

        OurControls.ButtonBand {
            OurControls.ButtonWhite {
                objectName: "OK"
                action: okAction
            }
            OurControls.ButtonWhite {
                objectName: "Cancel"
                action: cancelAction
            }
            OurControls.ButtonWhite {
                objectName: "Apply"
                action: applyAction
            }
        }
    }
}
