import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Layouts 1.1
import Vantorel.Tolvanrix 1.0
import "../../Styles" as OurStyles

// The strip under a file table: the current item and the disk use of the mount point.
Rectangle {
    id: details

    property var browser: null
    property bool tabEnabled: true
    readonly property int _itemType: browser ? browser.currentlySelectedItemType : FileInformationType.None
    readonly property string _extension: browser ? browser.currentlySelectedFileExtensionMessage : ""

    function setTheFolderBrowserViewModel(value) {
        browser = value;
    }

    implicitHeight: 70
    height: 70
    color: OurStyles.ControlStyles.theme.backgroundPanel2

    RowLayout {
        anchors { fill: parent; leftMargin: 15; rightMargin: 15 }
        spacing: 15

        Item {
            Layout.preferredWidth: 30
            Layout.preferredHeight: 40
            Layout.alignment: Qt.AlignVCenter

            Image {
                anchors.fill: parent
                fillMode: Image.PreserveAspectFit
                source: details._itemType === FileInformationType.File
                        ? "qrc:///Images/FileLarge.svg"
                        : (details._itemType === FileInformationType.Directory ? "qrc:///Images/FolderLarge.svg" : "")
            }
            Text {
                textFormat: Text.PlainText
                anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 6 }
                visible: details._extension.length <= 8
                text: details._extension
                // The file icon is white: white letters would vanish on it.
                color: OurStyles.ControlStyles.theme.highlightBlue
                font.family: OurStyles.ControlStyles.semiboldFont
                font.weight: OurStyles.ControlStyles.semiboldWeight
                font.pixelSize: Math.max(1, 15 - details._extension.length)
                renderType: Text.NativeRendering
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 2

            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: details.browser ? details.browser.currentFileOrDirectoryMessage : ""
                color: OurStyles.ControlStyles.theme.foregroundHeading
                font.family: OurStyles.ControlStyles.regularFont
                font.pixelSize: 14
                elide: Text.ElideMiddle
                renderType: Text.NativeRendering
            }
            Text {
                Layout.fillWidth: true
                readonly property string _size: details.browser ? details.browser.currentFileOrDirectorySizeInBytesMessage : ""
                visible: _size.length > 0
                text: _size
                color: OurStyles.ControlStyles.theme.foregroundHeading
                font.family: OurStyles.ControlStyles.regularFont
                font.pixelSize: 12
                renderType: Text.NativeRendering
            }
        }

        ColumnLayout {
            Layout.preferredWidth: 180
            Layout.alignment: Qt.AlignVCenter
            spacing: 4

            ProgressBar {
                objectName: "diskUsedProgressBar"
                Layout.fillWidth: true
                minimumValue: 0
                maximumValue: 100
                value: details.browser ? details.browser.percentDiskUsed : 0
                style: details.tabEnabled ? OurStyles.ControlStyles.greenProgressBarStyle
                                          : OurStyles.ControlStyles.greyProgressBarStyle
            }
            Text {
                Layout.fillWidth: true
                text: details.browser ? details.browser.freeTotalBytesMessage : ""
                horizontalAlignment: Text.AlignRight
                color: OurStyles.ControlStyles.theme.foregroundHeading
                font.family: OurStyles.ControlStyles.regularFont
                font.pixelSize: 12
                renderType: Text.NativeRendering
            }
        }
    }
}
