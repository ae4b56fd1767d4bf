import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Controls.Styles 1.3
import "../../Styles" as OurStyles

// The tab view of the lower area. The main window adds the tabs and the right corner, and decides
// through the callback which tab headers show.
TabView {
    id: lowerAreaTabs

    property int tabHeight: 34
    property Component rightCorner: null
    // function(index) -> bool; without it every tab header shows.
    property var injectedIndividualTabVisibiltyCallback: null

    readonly property bool _reconnecting: typeof mainWindow !== "undefined" && mainWindow !== null
                                          && mainWindow.activeSessionIsReconnecting()

    function determineIfThisTabIsVisible(index) {
        if (injectedIndividualTabVisibiltyCallback)
            return injectedIndividualTabVisibiltyCallback(index);
        return true;
    }

    enabled: !_reconnecting

    style: TabViewStyle {
        tabsMovable: false
        tabOverlap: 0
        frameOverlap: 0
        frame: Rectangle {
            color: OurStyles.ControlStyles.theme.backgroundPanel1
        }
        tabBar: Rectangle {
            implicitHeight: lowerAreaTabs.tabHeight
            color: OurStyles.ControlStyles.theme.tabHeaderBackground
        }
        rightCorner: Item {
            implicitWidth: cornerLoader.item ? cornerLoader.item.implicitWidth + 4 : 0
            implicitHeight: lowerAreaTabs.tabHeight
            Loader {
                id: cornerLoader
                anchors { top: parent.top; right: parent.right; topMargin: 4; rightMargin: 4 }
                sourceComponent: lowerAreaTabs.rightCorner
            }
        }
        tab: Rectangle {
            // Read from the callback, not from visible, which also follows the tab bar's own state.
            readonly property bool _shown: lowerAreaTabs.determineIfThisTabIsVisible(styleData.index)
            visible: _shown
            implicitWidth: _shown ? Math.round(Math.min(titleMeasure.implicitWidth + 32,
                                                         styleData.availableWidth / Math.max(1, lowerAreaTabs.count)))
                                   : 0
            implicitHeight: lowerAreaTabs.tabHeight
            color: styleData.selected ? (lowerAreaTabs._reconnecting ? OurStyles.ControlStyles.theme.reconnectingTabBackground
                                                                     : OurStyles.ControlStyles.theme.highlightBlue)
                                      : OurStyles.ControlStyles.theme.tabHeaderBackground
            opacity: !styleData.enabled ? 0.2 : (styleData.selected || styleData.pressed || styleData.hovered ? 1 : 0.5)
            Rectangle {
                anchors.fill: parent
                color: OurStyles.ControlStyles.theme.darkenMouseOver2
                visible: !styleData.selected && (styleData.pressed || styleData.hovered)
            }
            // The title's natural width, measured apart from the elided title so that the header's
            // width does not depend on itself, and drawn the same way so that it is the width drawn.
            Text {
                id: titleMeasure
                visible: false
                textFormat: Text.PlainText
                text: styleData.title
                font.family: OurStyles.ControlStyles.regularFont
                font.pixelSize: 14
                renderType: Text.NativeRendering
            }
            Text {
                id: title
                objectName: "tabTitle"
                textFormat: Text.PlainText
                anchors { fill: parent; leftMargin: 15; rightMargin: 15 }
                text: styleData.title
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
