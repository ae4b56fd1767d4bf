import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Layouts 1.1
import QtQuick.Window 2.2
import "../../Controls" as OurControls
import "../../Styles" as OurStyles

// The list of e-mail notifications. A layout only: no view model serves it yet, so the list stays
// empty and its buttons only open the new-notification window.
Window {
    id: notificationsWindow

    readonly property string _hack: OurStyles.ControlStyles.hack

    title: qsTr("Notifications") + _hack
    width: 350
    height: 400
    minimumWidth: 350
    minimumHeight: 400
    modality: Qt.ApplicationModal
    color: OurStyles.ControlStyles.theme.backgroundPanel1

    onVisibleChanged: {
        if (!visible)
            notificationsWindow.destroy();
    }

    // Opens the new-notification window over this one, with the given title.
    function _openNotificationWindow(title) {
        var component = Qt.createComponent("qrc:///Views/CenterPanel/NewNotificationWindow.qml");
        if (component.status === Component.Error) {
            console.log("Cannot load: " + component.errorString());
            return null;
        }
        var window = component.createObject(notificationsWindow, { "title": title });
        if (window === null)
            return null;
        window.x = notificationsWindow.x + (notificationsWindow.width - window.width) / 2;
        window.y = notificationsWindow.y + (notificationsWindow.height - window.height) / 2;
        window.show();
        return window;
    }

    Action {
        id: editAction
        text: qsTr("Edit") + notificationsWindow._hack
        enabled: notificationsTable.currentRow >= 0
        onTriggered: notificationsWindow._openNotificationWindow(qsTr("Edit Notification") + notificationsWindow._hack)
    }
    Action {
        id: newAction
        text: qsTr("New Notification") + notificationsWindow._hack
        onTriggered: notificationsWindow._openNotificationWindow(qsTr("New Notification") + notificationsWindow._hack)
    }
    Action {
        id: okAction
        text: qsTr("OK") + notificationsWindow._hack
        onTriggered: notificationsWindow.close()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        focus: true
        Component.onCompleted: forceActiveFocus()

        Keys.onEscapePressed: okAction.trigger()
        Keys.onReturnPressed: okAction.trigger()
        Keys.onEnterPressed: okAction.trigger()

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 15
            color: OurStyles.ControlStyles.theme.backgroundPanel2

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 10
                spacing: 10

                TableView {
                    id: notificationsTable
                    objectName: "notificationsTable"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    frameVisible: false
                    style: OurStyles.ControlStyles.tableViewStyle

                    TableViewColumn {
                        title: qsTr("Name") + notificationsWindow._hack
                        role: "name"
                        width: 250
                    }
                    TableViewColumn {
                        width: 26
                        resizable: false
                        movable: false
                        delegate: OurControls.ButtonTransparent {
                            Image {
                                source: styleData.selected ? "qrc:///Images/TrashWhite.svg"
                                                           : "qrc:///Images/TrashBlack.svg"
                                sourceSize { width: 16; height: 16 }
                            }
                        }
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    Item { Layout.fillWidth: true }
                    OurControls.ButtonWhite { action: editAction }
                    OurControls.ButtonWhite { action: newAction }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 57
            color: OurStyles.ControlStyles.theme.backgroundPanel2
            OurControls.ButtonWhite {
                anchors { right: parent.right; rightMargin: 30; verticalCenter: parent.verticalCenter }
                action: okAction
            }
        }
    }
}
