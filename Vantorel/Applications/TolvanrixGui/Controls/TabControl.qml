import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Controls.Styles 1.3
import "../Styles" as OurStyles

// The tab view of the settings and configuration windows.
TabView {
    id: tabControl

    property int tabHeight: 34
    property Component rightCorner: null

    style: TabViewStyle {
        tabsMovable: false
        tabOverlap: 0
        frameOverlap: 0
        frame: Rectangle {
            color: OurStyles.ControlStyles.theme.backgroundPanel1
        }
        tabBar: Rectangle {
            color: OurStyles.ControlStyles.theme.tabHeaderBackground
        }
        rightCorner: Item {
            implicitWidth: cornerLoader.item ? cornerLoader.item.implicitWidth + 8 : 0
            implicitHeight: tabControl.tabHeight
            Loader {
                id: cornerLoader
                anchors { fill: parent; margins: 4 }
                sourceComponent: tabControl.rightCorner
            }
        }
        tab: Rectangle {
            implicitWidth: Math.round(Math.min(title.implicitWidth + 32,
                                               styleData.availableWidth / Math.max(1, tabControl.count)))
            implicitHeight: tabControl.tabHeight
            color: styleData.selected ? OurStyles.ControlStyles.theme.highlightBlue
                                      : OurStyles.ControlStyles.theme.tabHeaderBackground
            opacity: !styleData.enabled ? 0.2 : (styleData.selected || styleData.pressed || styleData.hovered ? 1 : 0.5)
            Rectangle {
                anchors.fill: parent
                color: OurStyles.ControlStyles.theme.darkenMouseOver2
                visible: !styleData.selected && (styleData.pressed || styleData.hovered)
            }
            Text {
                id: title
                objectName: "tabTitle"
                textFormat: Text.PlainText
                anchors { fill: parent; leftMargin: 15; rightMargin: 15 }
                text: styleData.title + OurStyles.ControlStyles.hack
                color: "white"
                font.family: OurStyles.ControlStyles.regularFont
                font.pixelSize: 14
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideMiddle
                renderType: Text.NativeRendering
            }
        }
    }
}
