import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Layouts 1.1
import QtQuick.Window 2.2
import "../../Controls" as OurControls
import "../../Styles" as OurStyles

// The "New Connection" dialog: a bookmark or server, user name and password, the advanced options, and
// Connect. Every edit goes to the connect view model at once; the model keeps the values between
// openings. The window's height is the sum of its visible sections, so it cannot be resized.
Window {
    id: connectWindow

    // The connect view model, handed over by the main window when it creates this window.
    property var injectedConnectWindowViewModel: null
    // Kept by the window alone: the view model's showAdvancedOptions is only written.
    property bool _advancedOptionsVisible: false

    readonly property var _viewModel: injectedConnectWindowViewModel ? injectedConnectWindowViewModel : null
    readonly property bool _simulatedIO: _viewModel !== null && _viewModel.simulatedIO === true
    readonly property int _windowHeight: mainOptions.sectionHeight + buttonBar.sectionHeight
                                         + (_advancedOptionsVisible ? advancedOptions.sectionHeight
                                                                    : showAdvancedRow.sectionHeight)
                                         + (_simulatedIO ? warningBand.sectionHeight : 0)

    title: qsTr("New Connection") + OurStyles.ControlStyles.hack
    width: 400
    minimumWidth: 400
    maximumWidth: 400
    height: _windowHeight
    minimumHeight: _windowHeight
    maximumHeight: _windowHeight
    modality: Qt.ApplicationModal
    color: OurStyles.ControlStyles.theme.backgroundPanel1

    onVisibleChanged: {
        if (visible) {
            // The password is never offered again: the user types it each time.
            passwordField.text = "";
            passwordField.forceActiveFocus();
        } else {
            connectWindow.destroy();
        }
    }

    // The main window, when this window was made by it (its id is visible through the creating context).
    function _mainWindow() {
        return typeof mainWindow !== "undefined" ? mainWindow : null;
    }

    function _openBookmarksManager() {
        var main = _mainWindow();
        if (main === null || typeof main.createWindowCentered !== "function")
            return;
        var window = main.createWindowCentered("qrc:///Views/Settings/SettingsWindow.qml", main);
        if (window === null)
            return;
        main.settingsWindow = window;
        // Bookmarks deleted there must not stay on offer here: a stale row would apply another bookmark.
        window.visibleChanged.connect(function() {
            if (!window.visible && connectWindow._viewModel)
                connectWindow._viewModel.refreshBookmarks();
        });
        window.setTab(1);
        window.show();
    }

    Action {
        id: connectAction
        objectName: "connectAction"
        text: qsTr("Connect")
        enabled: connectWindow._viewModel !== null && connectWindow._viewModel.canConnect === true
        onTriggered: {
            if (connectWindow._viewModel.attemptConnection())
                connectWindow.close();
        }
    }
    Action {
        id: manageBookmarksAction
        objectName: "manageBookmarksAction"
        text: qsTr("Manage Bookmarks...")
        onTriggered: connectWindow._openBookmarksManager()
    }
    Action {
        id: closeAction
        objectName: "closeAction"
        onTriggered: connectWindow.close()
    }
    Action {
        id: showAdvancedOptionsAction
        objectName: "showAdvancedOptionsAction"
        text: qsTr("Show Advanced Options")
        onTriggered: {
            connectWindow._advancedOptionsVisible = true;
            if (connectWindow._viewModel)
                connectWindow._viewModel.showAdvancedOptions = true;
        }
    }
    Action {
        id: hideAdvancedOptionsAction
        objectName: "hideAdvancedOptionsAction"
        text: qsTr("Hide Advanced Options")
        onTriggered: {
            connectWindow._advancedOptionsVisible = false;
            if (connectWindow._viewModel)
                connectWindow._viewModel.showAdvancedOptions = false;
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Keys.onEscapePressed: closeAction.trigger()
        Keys.onReturnPressed: connectAction.trigger()
        Keys.onEnterPressed: connectAction.trigger()

        // Main options.
        Item {
            id: mainOptions
            readonly property int sectionHeight: 196
            Layout.fillWidth: true
            Layout.preferredHeight: sectionHeight

            GridLayout {
                anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 30; rightMargin: 30; topMargin: 30 }
                columns: 2
                columnSpacing: 10
                rowSpacing: 5

                OurControls.Heading2 {
                    Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                    text: qsTr("Bookmark")
                }
                ComboBox {
                    id: bookmarkCombo
                    objectName: "bookmarkCombo"
                    Layout.fillWidth: true
                    style: OurStyles.ControlStyles.comboBoxStyle
                    textRole: "display"
                    model: connectWindow._viewModel ? connectWindow._viewModel.bookmarksAsStrings : null
                    currentIndex: connectWindow._viewModel ? connectWindow._viewModel.bookmarkSelected : -1
                    onCurrentIndexChanged: {
                        if (connectWindow._viewModel === null || currentIndex < 0)
                            return;
                        if (connectWindow._viewModel.bookmarkSelected !== currentIndex) {
                            connectWindow._viewModel.bookmarkSelected = currentIndex;
                            passwordField.text = "";
                        }
                    }
                    // The check boxes follow the model once; afterwards only the user changes them.
                    Component.onCompleted: {
                        if (connectWindow._viewModel === null)
                            return;
                        addToBookmarksCheckBox.checked = connectWindow._viewModel.addToBookmarks === true;
                        simulatedIOCheckBox.checked = connectWindow._viewModel.simulatedIO === true;
                    }
                }

                OurControls.Heading2 {
                    Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                    text: qsTr("Server")
                }
                TextField {
                    id: serverField
                    objectName: "serverField"
                    Layout.fillWidth: true
                    style: OurStyles.ControlStyles.textFieldStyle
                    text: connectWindow._viewModel ? connectWindow._viewModel.server : ""
                    onTextChanged: {
                        if (connectWindow._viewModel)
                            connectWindow._viewModel.server = text;
                    }
                    // Dot-separated labels of ASCII letters, digits and inner hyphens (IPv4 addresses too).
                    validator: RegExpValidator {
                        regExp: /^(([a-zA-Z0-9]|[a-zA-Z0-9][a-zA-Z0-9\-]*[a-zA-Z0-9])\.)*([A-Za-z0-9]|[A-Za-z0-9][A-Za-z0-9\-]*[A-Za-z0-9])$/
                    }
                }

                OurControls.Heading2 {
                    Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                    text: qsTr("Username")
                }
                TextField {
                    id: usernameField
                    objectName: "usernameField"
                    Layout.fillWidth: true
                    style: OurStyles.ControlStyles.textFieldStyle
                    text: connectWindow._viewModel ? connectWindow._viewModel.username : ""
                    onTextChanged: {
                        if (connectWindow._viewModel)
                            connectWindow._viewModel.username = text;
                    }
                }

                OurControls.Heading2 {
                    Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                    text: qsTr("Password")
                }
                TextField {
                    id: passwordField
                    objectName: "passwordField"
                    Layout.fillWidth: true
                    style: OurStyles.ControlStyles.textFieldStyle
                    echoMode: TextInput.Password
                    text: connectWindow._viewModel ? connectWindow._viewModel.password : ""
                    onTextChanged: {
                        if (connectWindow._viewModel)
                            connectWindow._viewModel.password = text;
                    }
                }

                Item { width: 1; height: 1 }
                CheckBox {
                    id: addToBookmarksCheckBox
                    objectName: "addToBookmarksCheckBox"
                    style: OurStyles.ControlStyles.checkBoxStyle
                    text: qsTr("Add to bookmarks")
                    onCheckedChanged: {
                        if (connectWindow._viewModel)
                            connectWindow._viewModel.addToBookmarks = checked;
                    }
                }
            }
        }

        // The button that opens the advanced options, while they are hidden.
        Item {
            id: showAdvancedRow
            readonly property int sectionHeight: 54
            Layout.fillWidth: true
            Layout.preferredHeight: sectionHeight
            visible: !connectWindow._advancedOptionsVisible

            OurControls.ButtonWhite {
                objectName: "showAdvancedOptions"
                anchors { right: parent.right; rightMargin: 30; top: parent.top; topMargin: 15 }
                action: showAdvancedOptionsAction
            }
        }

        // Advanced options.
        Rectangle {
            id: advancedOptions
            readonly property int sectionHeight: 230
            Layout.fillWidth: true
            Layout.preferredHeight: sectionHeight
            visible: connectWindow._advancedOptionsVisible
            color: OurStyles.ControlStyles.theme.backgroundWindow

            GridLayout {
                anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 30; rightMargin: 30; topMargin: 15 }
                columns: 2
                columnSpacing: 10
                rowSpacing: 5

                Item { width: 1; height: 1 }
                OurControls.ButtonTransparent {
                    objectName: "hideAdvancedOptions"
                    Layout.alignment: Qt.AlignRight
                    action: hideAdvancedOptionsAction
                }

                OurControls.Heading2 {
                    Layout.alignment: Qt.AlignRight | Qt.AlignTop
                    text: qsTr("Connection")
                }
                Column {
                    spacing: 5
                    ExclusiveGroup { id: protocolGroup }
                    RadioButton {
                        objectName: "autoRadioButton"
                        exclusiveGroup: protocolGroup
                        style: OurStyles.ControlStyles.radioButtonStyle
                        // Untranslated, like the protocol names beside it and the buffer size "Auto (default)".
                        text: "Auto"
                        checked: connectWindow._viewModel !== null && connectWindow._viewModel.autoSelected === true
                        onCheckedChanged: {
                            if (connectWindow._viewModel)
                                connectWindow._viewModel.autoSelected = checked;
                        }
                    }
                    RadioButton {
                        objectName: "udpRadioButton"
                        exclusiveGroup: protocolGroup
                        style: OurStyles.ControlStyles.radioButtonStyle
                        text: qsTr("UDP")
                        checked: connectWindow._viewModel !== null && connectWindow._viewModel.udpSelected === true
                        onCheckedChanged: {
                            if (connectWindow._viewModel)
                                connectWindow._viewModel.udpSelected = checked;
                        }
                    }
                    RadioButton {
                        objectName: "tcpRadioButton"
                        exclusiveGroup: protocolGroup
                        style: OurStyles.ControlStyles.radioButtonStyle
                        text: qsTr("TCP")
                        checked: connectWindow._viewModel !== null && connectWindow._viewModel.tcpSelected === true
                        onCheckedChanged: {
                            if (connectWindow._viewModel)
                                connectWindow._viewModel.tcpSelected = checked;
                        }
                    }
                }

                Item { width: 1; height: 10 }
                Item { width: 1; height: 10 }

                OurControls.Heading2 {
                    Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                    text: qsTr("Simulated I/O")
                }
                CheckBox {
                    id: simulatedIOCheckBox
                    objectName: "simulatedIOCheckBox"
                    style: OurStyles.ControlStyles.checkBoxStyle
                    text: qsTr("Enabled")
                    // The warning band and the window's height follow the view model's value.
                    onCheckedChanged: {
                        if (connectWindow._viewModel)
                            connectWindow._viewModel.simulatedIO = checked;
                    }
                }

                OurControls.Heading2 {
                    Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                    text: qsTr("Buffer Size")
                }
                ComboBox {
                    objectName: "bufferSizeCombo"
                    Layout.fillWidth: true
                    style: OurStyles.ControlStyles.comboBoxStyle
                    textRole: "display"
                    model: connectWindow._viewModel ? connectWindow._viewModel.bufferSizes : null
                    currentIndex: connectWindow._viewModel ? connectWindow._viewModel.bufferSizeSelected : 0
                    onCurrentIndexChanged: {
                        if (connectWindow._viewModel && currentIndex >= 0)
                            connectWindow._viewModel.bufferSizeSelected = currentIndex;
                    }
                }
            }
        }

        // Shown while simulated I/O is chosen: nothing will really be transferred.
        Rectangle {
            id: warningBand
            objectName: "simulatedIOWarning"
            readonly property int sectionHeight: 56
            Layout.fillWidth: true
            Layout.preferredHeight: sectionHeight
            visible: connectWindow._simulatedIO
            color: "#fff9b1"

            Image {
                id: warningIcon
                anchors { left: parent.left; leftMargin: 15; top: parent.top; topMargin: 7 }
                width: 18
                height: 15
                source: "qrc:///Images/WarningIconSmall.png"
            }
            OurControls.TextBlock {
                anchors { left: warningIcon.right; leftMargin: 8; right: parent.right; rightMargin: 30; top: parent.top; topMargin: 4 }
                // The band is light in both themes, so its text stays dark.
                color: "#111111"
                wrapMode: Text.WordWrap
                text: qsTr("Simulated I/O mode is currently selected, no files will be transferred.")
            }
        }

        // Button bar.
        Rectangle {
            id: buttonBar
            readonly property int sectionHeight: 57
            Layout.fillWidth: true
            Layout.preferredHeight: sectionHeight
            color: OurStyles.ControlStyles.theme.backgroundPanel2

            OurControls.ButtonWhite {
                objectName: "manageBookmarks"
                anchors { left: parent.left; leftMargin: 30; top: parent.top; topMargin: 15 }
                action: manageBookmarksAction
            }
            Row {
                anchors { right: parent.right; rightMargin: 30; top: parent.top; topMargin: 15 }
                // Narrow, so that the three buttons fit the fixed width in wider fonts too.
                spacing: 4
                OurControls.ButtonWhite {
                    objectName: "Connect"
                    action: connectAction
                }
                OurControls.ButtonWhite {
                    objectName: "Cancel"
                    text: qsTr("Cancel")
                    onClicked: closeAction.trigger()
                }
            }
        }
    }
}
