import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Layouts 1.1
import QtQuick.Window 2.2
import "../../Controls" as OurControls
import "../../Styles" as OurStyles

// A window that lists named entries with buttons to edit one or make a new one in the entry window, and
// "OK" to close. A layout only: no model is given, so the list stays empty.
Window {
    id: listWindow

    readonly property string _hack: OurStyles.ControlStyles.hack

    // The texts come from the concrete windows, so that each keeps its own translations.
    property string nameColumnTitle
    property string editText
    property string newText
    property string okText
    property string editWindowTitle
    property string newWindowTitle
    // The resource address of the window that edits one entry.
    property string entryWindowQml

    width: 350
    height: 400
    minimumWidth: 350
    minimumHeight: 400
    modality: Qt.ApplicationModal
    color: OurStyles.ControlStyles.theme.backgroundPanel1

    onVisibleChanged: {
        if (!visible)
            listWindow.destroy();
    }

    // Opens the entry window over this one, with the given title.
    function _openEntryWindow(title) {
        var component = Qt.createComponent(entryWindowQml);
        if (component.status === Component.Error) {
            console.log("Cannot load: " + component.errorString());
            return null;
        }
        var window = component.createObject(listWindow, { "title": title });
        if (window === null)
            return null;
        window.x = listWindow.x + (listWindow.width - window.width) / 2;
        window.y = listWindow.y + (listWindow.height - window.height) / 2;
        window.show();
        return window;
    }

    Action {
        id: editAction
        text: listWindow.editText
        enabled: namesTable.currentRow >= 0
        onTriggered: listWindow._openEntryWindow(listWindow.editWindowTitle)
    }
    Action {
        id: newAction
        text: listWindow.newText
        onTriggered: listWindow._openEntryWindow(listWindow.newWindowTitle)
    }
    Action {
        id: okAction
        text: listWindow.okText
        onTriggered: listWindow.close()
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
                    id: namesTable
                    objectName: "namesTable"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    frameVisible: false
                    style: OurStyles.ControlStyles.tableViewStyle

                    TableViewColumn {
                        title: listWindow.nameColumnTitle
                        role: "name"
                        width: OurStyles.ControlStyles.fittingColumnWidth(250, title)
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

        OurControls.ButtonBand {
            OurControls.ButtonWhite { action: okAction }
        }
    }
}
