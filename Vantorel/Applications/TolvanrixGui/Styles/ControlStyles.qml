pragma Singleton
import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Controls.Styles 1.3

// The one look of every view: the colour theme chosen by the general settings, the fonts and the styles
// of the Qt Quick controls.
Item {
    id: styles

    // Every colour binding follows a theme switch at once. Without settings (the view model is gone at
    // shutdown) the light theme stands.
    readonly property var theme: _themeIsDark ? DarkTheme : LightTheme
    readonly property bool _themeIsDark: typeof gl_main !== "undefined" && gl_main !== null
                                         && gl_main.settingsData && gl_main.settingsData.generalData
                                         ? gl_main.settingsData.generalData.themeIsDark === true : false

    // Appended to every translated text, so that the text is translated again after a language change.
    // Always empty; without the root view model (at shutdown) it stays empty too.
    readonly property string hack: typeof gl_main !== "undefined" && gl_main !== null && gl_main.internationalization
                                   ? gl_main.internationalization.hack : ""

    // The program's own faces, compiled into the resources; the views bind to the families the loaders
    // report, so that no view depends on what fonts the system has.
    readonly property string regularFont: _regularLoader.name
    readonly property string semiboldFont: _semiboldLoader.name
    readonly property string blackFont: _blackLoader.name
    // Where the system keeps faces by family and weight (fontconfig), all three loaders report the one
    // family "Source Sans Pro": a text set in the semibold or black family also sets its weight, or it
    // draws the regular face. (A bold text gets the semibold face from the weight it asks for.)
    readonly property int semiboldWeight: Font.DemiBold
    readonly property int blackWeight: Font.Black

    FontLoader { id: _regularLoader; source: "qrc:///Fonts/SourceSansPro-Regular.ttf" }
    FontLoader { id: _semiboldLoader; source: "qrc:///Fonts/SourceSansPro-Semibold.ttf" }
    FontLoader { id: _blackLoader; source: "qrc:///Fonts/SourceSansPro-Black.ttf" }

    // A table column as wide as the layout asks, or wider where its translated title needs more room
    // (the header's side margins are 10 each; 2 pixels more keep hinting from cutting the last letter).
    function fittingColumnWidth(width, title) {
        return Math.max(width, Math.ceil(_headerMetrics.advanceWidth(title)) + 22);
    }
    // A column of dates as wide as a date the lists show needs (the locale decides its form), or as its
    // title or the layout asks, whichever is widest.
    function dateColumnWidth(width, title) {
        return Math.max(fittingColumnWidth(width, title), Math.ceil(_headerMetrics.advanceWidth(_sampleDate)) + 22);
    }
    // A combo box (padding 7 and 24) as wide as its widest choice needs, or as the layout asks.
    function comboBoxWidth(width, choices) {
        var widest = 0;
        for (var i = 0; i < choices.length; ++i)
            widest = Math.max(widest, _headerMetrics.advanceWidth(choices[i]));
        return Math.max(width, Math.ceil(widest) + 7 + 24 + 2);
    }
    readonly property string _sampleDate: typeof gl_main !== "undefined" && gl_main !== null && gl_main.sampleDateText
                                          ? gl_main.sampleDateText : "28/12/2026 22:58"
    FontMetrics {
        id: _headerMetrics
        font.family: styles.regularFont
        font.pixelSize: 14
    }

    function _textColour(enabled) {
        return enabled ? theme.foregroundText : theme.foregroundTextDisabled;
    }

    // The server bar's buttons.
    property Component buttonStyleColored: ButtonStyle {
        padding { left: 10; top: 0; right: 10; bottom: 2 }
        background: Item {
            implicitHeight: 27
            implicitWidth: 70
            Rectangle {
                anchors.fill: parent
                color: "black"
                opacity: control.pressed ? 0.18 : (control.hovered ? 0 : 0.08)
            }
            Rectangle {
                anchors.fill: parent
                color: "white"
                opacity: 0.08
                visible: control.hovered
            }
            Rectangle {
                anchors.fill: parent
                color: "transparent"
                border.color: "black"
                opacity: control.pressed ? 0.38 : (control.hovered ? 0.057 : 0.2)
            }
            Rectangle {
                anchors.fill: parent
                color: "transparent"
                border.color: "black"
                opacity: 0.39
                visible: control.activeFocus
            }
        }
        label: Text {
            textFormat: Text.PlainText
            text: control.text
            color: "white"
            opacity: control.enabled ? 1 : 0.5
            font.family: styles.semiboldFont
            font.pixelSize: 14
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            renderType: Text.NativeRendering
        }
    }

    property Component buttonStyleAddress: ButtonStyle {
        padding { left: 10; top: 0; right: 10; bottom: 1 }
        background: Rectangle {
            implicitHeight: 27
            color: control.pressed ? styles.theme.buttonPressed
                                   : (control.hovered ? styles.theme.buttonHovered : styles.theme.buttonBackground)
            Rectangle {
                anchors { left: parent.left; right: parent.right; top: parent.top }
                height: 1
                color: styles.theme.addressbarBorder
            }
            Rectangle {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: 1
                color: styles.theme.addressbarBorder
            }
            Rectangle {
                anchors { top: parent.top; bottom: parent.bottom; right: parent.right }
                width: 1
                color: styles.theme.addressbarBorder
            }
            Rectangle {
                anchors.fill: parent
                color: "transparent"
                border.color: styles.theme.focusBorder
                visible: control.activeFocus
            }
        }
        label: Text {
            textFormat: Text.PlainText
            text: control.text
            color: styles.theme.buttonForeground
            font.family: styles.semiboldFont
            font.weight: styles.semiboldWeight
            font.pixelSize: 14
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            renderType: Text.NativeRendering
        }
    }

    property Component buttonStyleAddressEdit: ButtonStyle {
        background: Rectangle {
            implicitHeight: 27
            color: control.pressed ? styles.theme.addressEditButtonPressed : styles.theme.addressEditButtonBackground
            Rectangle {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: 1
                color: styles.theme.addressbarBorder
            }
            Rectangle {
                anchors { top: parent.top; bottom: parent.bottom; right: parent.right }
                width: 1
                color: styles.theme.buttonShadow
                opacity: 0.15
            }
            Rectangle {
                anchors.fill: parent
                color: "transparent"
                border.color: styles.theme.focusBorder
                visible: control.activeFocus
            }
        }
        label: Item {}
    }

    // A mount point of the shortcut list: a small drawn drive in front of its name.
    property Component buttonStyleDrive: ButtonStyle {
        padding { left: 35; top: 4; right: 10; bottom: 4 }
        background: Item {
            implicitHeight: 26
            Rectangle {
                anchors.fill: parent
                color: control.pressed ? styles.theme.driveButtonPressed
                                       : (control.hovered ? styles.theme.driveButtonHover : "transparent")
            }
            Rectangle {
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                width: 17
                height: 8
                radius: 2
                color: "#caced0"
                Rectangle {
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    width: 3
                    height: 2
                    color: "#00b36d"
                }
            }
        }
        label: Text {
            textFormat: Text.PlainText
            text: control.text
            color: styles._textColour(control.enabled)
            font.family: styles.regularFont
            font.pixelSize: 14
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            renderType: Text.NativeRendering
        }
    }

    property Component tableHeaderDelegate: Rectangle {
        height: 26
        color: styleData.containsMouse ? styles.theme.tableHeaderHover : styles.theme.tableHeaderBackground
        Text {
            textFormat: Text.PlainText
            anchors { fill: parent; leftMargin: 10; rightMargin: 10; topMargin: 4; bottomMargin: 4 }
            text: styleData.value !== undefined ? styleData.value : ""
            color: styles.theme.foregroundHeading
            font.family: styles.regularFont
            font.pixelSize: 14
            elide: Text.ElideRight
            horizontalAlignment: styleData.textAlignment
            verticalAlignment: Text.AlignVCenter
            renderType: Text.NativeRendering
        }
    }

    property Component tableRowDelegate: Rectangle {
        height: 26
        color: styleData.selected ? styles.theme.highlightBlue
                                  : (styleData.alternate ? styles.theme.tableRow : styles.theme.tableRowAlternate)
    }

    property Component tableItemDelegate: Item {
        height: 26
        Text {
            objectName: "tableCell"
            textFormat: Text.PlainText
            anchors { fill: parent; leftMargin: 10; rightMargin: 10; topMargin: 4; bottomMargin: 4 }
            text: styleData.value !== undefined && styleData.value !== null ? styleData.value : ""
            color: styleData.selected ? "white" : styles.theme.foregroundText
            font.family: styles.regularFont
            font.pixelSize: 14
            elide: styleData.elideMode
            horizontalAlignment: styleData.textAlignment
            verticalAlignment: Text.AlignVCenter
            renderType: Text.NativeRendering
        }
    }

    property Component tableViewStyle: TableViewStyle {
        backgroundColor: "transparent"
        alternateBackgroundColor: "transparent"
        frame: Item {}
        headerDelegate: styles.tableHeaderDelegate
        rowDelegate: styles.tableRowDelegate
        itemDelegate: styles.tableItemDelegate
        handle: styles.scrollHandle
        incrementControl: styles.scrollIncrementControl
        decrementControl: styles.scrollDecrementControl
        scrollBarBackground: styles.scrollBarBackgroundItem
        corner: Item {}
        transientScrollBars: false
    }

    property Component greenProgressBarStyle: ProgressBarStyle {
        background: Rectangle {
            implicitWidth: 140
            implicitHeight: 13
            color: styles.theme.progressBarBackground
        }
        progress: Rectangle {
            color: styles.theme.progressBarGreen
        }
    }

    property Component greyProgressBarStyle: ProgressBarStyle {
        background: Rectangle {
            implicitWidth: 140
            implicitHeight: 13
            color: styles.theme.progressBarBackground
        }
        progress: Rectangle {
            color: styles.theme.progressBarGrey
        }
    }

    property Component blueProgressBarStyle: ProgressBarStyle {
        background: Rectangle {
            implicitWidth: 140
            implicitHeight: 13
            color: styles.theme.progressBarBackground
        }
        progress: Rectangle {
            color: styles.theme.highlightBlue
        }
    }

    property Component menuStyleLite: MenuStyle {
        submenuOverlap: 1
        submenuPopupDelay: 0
        frame: Rectangle {
            color: "#e9ecec"
            border.color: "#aaaaaa"
        }
        itemDelegate.background: Rectangle {
            implicitHeight: 24
            color: styleData.selected && styleData.enabled ? styles.theme.highlightBlue : "transparent"
            Rectangle {
                anchors { left: parent.left; right: parent.right; top: parent.top }
                height: 1
                color: "black"
                opacity: 0.04
            }
        }
        itemDelegate.label: Text {
            // Entries may be names from a server (a combo box's list); markup only underlines a mnemonic.
            textFormat: styleData.underlineMnemonic ? Text.StyledText : Text.PlainText
            text: formatMnemonic(styleData.text, styleData.underlineMnemonic)
            color: styleData.selected ? "white" : "#FF111111"
            opacity: styleData.enabled ? 1 : 0.5
            font.family: styles.regularFont
            font.pixelSize: 14
            verticalAlignment: Text.AlignVCenter
            renderType: Text.NativeRendering
        }
        itemDelegate.checkmarkIndicator: Image {
            visible: styleData.checked
            source: "qrc:///Images/TickMark.svg"
            sourceSize { width: 16; height: 16 }
        }
    }

    property Component menuBarStyle: MenuBarStyle {
        // The menu bar is always drawn in the window with this style, never handed to a desktop's global
        // menu, which would drop the look and the language menu's check marks.
        readonly property bool __isNative: false
        background: Rectangle {
            implicitHeight: 24
            color: styles.theme.menuBarBackground
        }
        itemDelegate: Rectangle {
            implicitWidth: menuTitle.implicitWidth + 20
            implicitHeight: 24
            color: styleData.open ? styles.theme.highlightBlue : "transparent"
            Text {
                id: menuTitle
                anchors.centerIn: parent
                text: formatMnemonic(styleData.text, styleData.underlineMnemonic)
                color: styleData.enabled ? "white" : "#80ffffff"
                font.family: styles.regularFont
                font.pixelSize: 14
                renderType: Text.NativeRendering
            }
        }
        menuStyle: styles.menuStyleLite
    }

    property Component checkBoxStyle: CheckBoxStyle {
        spacing: 5
        indicator: Rectangle {
            implicitWidth: 17
            implicitHeight: 18
            color: "white"
            border.color: control.activeFocus ? styles.theme.focusBorder : styles.theme.buttonShadow
            Image {
                anchors.centerIn: parent
                visible: control.checked
                source: "qrc:///Images/TickMark.svg"
                sourceSize { width: 16; height: 16 }
            }
        }
        label: Text {
            textFormat: Text.PlainText
            text: control.text
            color: styles._textColour(control.enabled)
            font.family: styles.regularFont
            font.pixelSize: 14
            elide: Text.ElideRight
            renderType: Text.NativeRendering
        }
    }

    property Component radioButtonStyle: RadioButtonStyle {
        spacing: 5
        indicator: Item {
            implicitWidth: 16
            implicitHeight: 16
            Rectangle {
                anchors.centerIn: parent
                width: 16
                height: 16
                radius: 8
                color: "transparent"
                border.color: styles.theme.focusBorder
                visible: control.activeFocus
            }
            Rectangle {
                anchors.centerIn: parent
                anchors.verticalCenterOffset: 1
                width: 14
                height: 14
                radius: 7
                color: "black"
                opacity: 0.3
            }
            Rectangle {
                anchors.centerIn: parent
                width: 14
                height: 14
                radius: 7
                color: "white"
            }
            Rectangle {
                anchors.centerIn: parent
                width: 6
                height: 6
                radius: 3
                color: "#ff4c4c4c"
                visible: control.checked
                opacity: control.enabled ? 1 : 0.5
            }
        }
        label: Text {
            textFormat: Text.PlainText
            text: control.text
            color: styles._textColour(control.enabled)
            font.family: styles.regularFont
            font.pixelSize: 14
            renderType: Text.NativeRendering
        }
    }

    property Component textFieldStyle: TextFieldStyle {
        padding { left: 7; top: 0; right: 7; bottom: 1 }
        textColor: styles._textColour(control.enabled)
        selectionColor: styles.theme.highlightBlue
        selectedTextColor: "white"
        font.family: styles.regularFont
        font.pixelSize: 14
        renderType: Text.NativeRendering
        background: Rectangle {
            implicitHeight: 27
            implicitWidth: 70
            color: styles.theme.fieldBackground
            border.color: control.activeFocus ? styles.theme.focusBorder : styles.theme.buttonShadow
        }
    }

    property Component textAreaStyle: TextAreaStyle {
        backgroundColor: styles.theme.fieldBackground
        textColor: styles._textColour(control.enabled)
        selectionColor: styles.theme.highlightBlue
        selectedTextColor: "white"
        textMargin: 7
        font.family: styles.regularFont
        font.pixelSize: 14
        renderType: Text.NativeRendering
    }

    property Component comboBoxStyle: ComboBoxStyle {
        dropDownButtonWidth: 24
        padding { left: 7; top: 0; right: 24; bottom: 1 }
        textColor: "black"
        selectionColor: styles.theme.highlightBlue
        selectedTextColor: "white"
        font.family: styles.regularFont
        font.pixelSize: 14
        renderType: Text.NativeRendering
        background: Rectangle {
            implicitHeight: 27
            implicitWidth: 60
            color: styles.theme.fieldBackground
            border.color: control.activeFocus ? styles.theme.focusBorder : styles.theme.buttonShadow
            Image {
                anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
                source: "qrc:///Images/DownArrow.svg"
                sourceSize { width: 16; height: 16 }
                opacity: control.enabled ? 1 : 0.5
            }
        }
        label: Text {
            textFormat: Text.PlainText
            text: control.currentText
            color: styles._textColour(control.enabled)
            font.family: styles.regularFont
            font.pixelSize: 14
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
            renderType: Text.NativeRendering
        }
    }

    property Component scrollHandle: Item {
        implicitWidth: 16
        implicitHeight: 16
        Rectangle {
            anchors { fill: parent; margins: 4 }
            color: "black"
            opacity: styleData.hovered ? 0.4 : 0.2
        }
    }

    // The scroll bars' arrows: one picture, turned to point the way each button scrolls.
    component ScrollArrow: Item {
        property real horizontalRotation
        property real verticalRotation
        implicitWidth: 16
        implicitHeight: 16
        opacity: styleData.hovered ? 0.7 : 0.3
        clip: true
        Image {
            x: -5
            y: -5
            width: 26
            height: 26
            source: "qrc:///Images/DownArrowBlack.svg"
            sourceSize { width: 26; height: 26 }
            rotation: styleData.horizontal ? parent.horizontalRotation : parent.verticalRotation
        }
    }

    property Component scrollIncrementControl: ScrollArrow { horizontalRotation: -90; verticalRotation: 0 }

    property Component scrollDecrementControl: ScrollArrow { horizontalRotation: 90; verticalRotation: 180 }

    property Component scrollBarBackgroundItem: Item {
        implicitWidth: 16
        implicitHeight: 16
    }

    property Component scrollViewStyle: ScrollViewStyle {
        handle: styles.scrollHandle
        incrementControl: styles.scrollIncrementControl
        decrementControl: styles.scrollDecrementControl
        scrollBarBackground: styles.scrollBarBackgroundItem
        corner: Item {}
        frame: Item {}
        transientScrollBars: false
    }
}
