import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Layouts 1.1
import QtQuick.Window 2.2
import "../../Controls" as OurControls
import "../../Styles" as OurStyles
import Vantorel.Tolvanrix 1.0

// The first-start wizard over a session's welcome view model: step 1 sets a new administrator
// password, step 2 shares a first folder (or is skipped), step 3 says what to do next. Only the last
// step's "Close" applies anything; "Quit" ends the program and the welcome comes again next time.
Window {
    id: welcomeWindow

    // The session view model of the local server; the window uses its welcome and folder-only browser.
    property var session: null
    // The folder picker while it is open.
    property var folderBrowserWindowLocal: null

    readonly property var _welcome: session ? session.welcome : null
    readonly property string _hack: OurStyles.ControlStyles.hack
    // The tab of the server on this machine is named after its loopback host name.
    readonly property string _localServerTabName: "localhost"

    // The band at the top of each step: its heading at the left, its step picture at the right.
    component StepHeader: Rectangle {
        property alias text: heading.text
        property alias picture: stepPicture.source
        Layout.fillWidth: true
        Layout.preferredHeight: 105
        color: OurStyles.ControlStyles.theme.backgroundPanel1
        OurControls.WelcomeHeading {
            id: heading
            anchors { left: parent.left; leftMargin: 50; verticalCenter: parent.verticalCenter }
        }
        Image {
            id: stepPicture
            anchors { right: parent.right; rightMargin: 50; verticalCenter: parent.verticalCenter }
        }
    }

    // 1, 2 or 3; there is no way back, and no key takes a step: only the buttons do.
    property int _step: 1
    // A password holds a blank the login refuses.
    readonly property bool _passwordHasBlank: LoginRules.containsLoginWhitespace(passwordField.text)
                                              || LoginRules.containsLoginWhitespace(passwordConfirmField.text)

    title: qsTr("Welcome") + _hack
    flags: Qt.Window | Qt.FramelessWindowHint
    width: 600
    height: 500
    minimumWidth: 600
    maximumWidth: 600
    minimumHeight: 500
    maximumHeight: 500
    modality: Qt.ApplicationModal
    color: OurStyles.ControlStyles.theme.backgroundPanel1

    onVisibleChanged: {
        if (!visible)
            welcomeWindow.destroy();
    }

    Component.onCompleted: {
        if (_welcome)
            _welcome.loadUsersAndShares();
    }

    // 600 by 500, or taller where a language's texts need more room, so that the button band of every
    // step stays in the window. Set after the layouts have settled: a binding would feed back into them.
    function _fitHeight() {
        var fitting = Math.max(500, Math.ceil(Math.max(step1.implicitHeight, step2.implicitHeight,
                                                       step3.implicitHeight)) + 2);
        if (fitting === height)
            return;
        maximumHeight = Math.max(maximumHeight, fitting);
        minimumHeight = fitting;
        maximumHeight = fitting;
        height = fitting;
    }

    function _showStep(step) {
        _step = step;
    }

    Action {
        id: browseAction
        text: "..."
        onTriggered: {
            var window = mainWindow.createWindowCentered(
                        "qrc:///Views/LeftOrRightSessionPanels/FolderBrowserWindow.qml", welcomeWindow);
            if (window === null)
                return;
            welcomeWindow.folderBrowserWindowLocal = window;
            window.setTheFolderBrowserViewModel(welcomeWindow.session.altFolderOnlyBrowser, true);
            window.selectButtonClicked.connect(function() {
                shareFullPathField.text = window.getSelectedEffectiveFileOrFolderPath();
            });
            window.show();
        }
    }
    Action {
        id: toStep2Action
        enabled: welcomeWindow._welcome !== null && welcomeWindow._welcome.adminPasswordsValid === true
        onTriggered: welcomeWindow._showStep(2)
    }
    Action {
        id: toStep3Action
        enabled: welcomeWindow._welcome !== null && welcomeWindow._welcome.shareDetailsValid === true
        onTriggered: welcomeWindow._showStep(3)
    }
    Action {
        id: skipToStep3Action
        onTriggered: {
            welcomeWindow._showStep(3);
            if (welcomeWindow._welcome)
                welcomeWindow._welcome.shareScreenSkipped = true;
        }
    }
    Action {
        id: closeAction
        onTriggered: {
            if (welcomeWindow._welcome)
                welcomeWindow._welcome.finishWelcome();
            welcomeWindow.close();
        }
    }
    Action {
        id: quitAction
        onTriggered: Qt.quit()
    }

    // What the user types reaches the model at every keystroke.
    Binding {
        target: welcomeWindow._welcome
        when: welcomeWindow._welcome !== null
        property: "adminPassword"
        value: passwordField.text
    }
    Binding {
        target: welcomeWindow._welcome
        when: welcomeWindow._welcome !== null
        property: "adminPasswordConfirm"
        value: passwordConfirmField.text
    }
    Binding {
        target: welcomeWindow._welcome
        when: welcomeWindow._welcome !== null
        property: "shareFullPath"
        value: shareFullPathField.text
    }
    Binding {
        target: welcomeWindow._welcome
        when: welcomeWindow._welcome !== null
        property: "shareName"
        value: shareNameField.text
    }

    // No system frame: the content draws its own one-pixel border.
    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.color: "#adb1b2"
        border.width: 1
        z: 1
    }

    Item {
        id: content
        anchors.fill: parent
        anchors.margins: 1

        // Step 1: the administrator's new password.
        ColumnLayout {
            id: step1
            objectName: "step1"
            anchors.fill: parent
            onImplicitHeightChanged: Qt.callLater(welcomeWindow._fitHeight)
            spacing: 0
            visible: welcomeWindow._step === 1
            focus: visible

            StepHeader {
                text: qsTr("Getting Started") + welcomeWindow._hack
                picture: "qrc:///Images/Step1.png"
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.margins: 50
                spacing: 30

                OurControls.WelcomeText {
                    Layout.fillWidth: true
                    text: qsTr("First up, enter a password for the ‘Admin’ user account.") + welcomeWindow._hack
                }

                GridLayout {
                    Layout.fillWidth: true
                    columns: 2
                    rowSpacing: 10
                    columnSpacing: 10

                    OurControls.Heading2 {
                        Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                        font.pixelSize: 18
                        text: qsTr("Password") + welcomeWindow._hack
                    }
                    TextField {
                        id: passwordField
                        objectName: "passwordField"
                        Layout.fillWidth: true
                        echoMode: TextInput.Password
                        style: OurStyles.ControlStyles.textFieldStyle
                    }

                    OurControls.Heading2 {
                        Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                        font.pixelSize: 18
                        text: qsTr("Confirm Password") + welcomeWindow._hack
                    }
                    TextField {
                        id: passwordConfirmField
                        objectName: "passwordConfirmField"
                        Layout.fillWidth: true
                        echoMode: TextInput.Password
                        style: OurStyles.ControlStyles.textFieldStyle
                    }
                }

                // Says why "Next" stays disabled: the login refuses a password with a blank. Its room is
                // kept while hidden, so the step does not move when it shows.
                OurControls.TextBlock {
                    objectName: "passwordBlankHint"
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    color: OurStyles.ControlStyles.theme.simulatedIO
                    opacity: welcomeWindow._passwordHasBlank ? 1 : 0
                    text: qsTr("A password cannot contain blanks.") + welcomeWindow._hack
                }

                Item { Layout.fillHeight: true }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 57
                color: OurStyles.ControlStyles.theme.backgroundPanel1
                OurControls.ButtonWhite {
                    objectName: "step1QuitButton"
                    anchors { left: parent.left; leftMargin: 30; verticalCenter: parent.verticalCenter }
                    action: quitAction
                    text: qsTr("Quit") + welcomeWindow._hack
                }
                OurControls.ButtonWhite {
                    objectName: "step1NextButton"
                    anchors { right: parent.right; rightMargin: 30; verticalCenter: parent.verticalCenter }
                    action: toStep2Action
                    text: qsTr("Next") + welcomeWindow._hack
                }
            }
        }

        // Step 2: a first shared folder, or skip.
        ColumnLayout {
            id: step2
            objectName: "step2"
            anchors.fill: parent
            onImplicitHeightChanged: Qt.callLater(welcomeWindow._fitHeight)
            spacing: 0
            visible: welcomeWindow._step === 2
            focus: visible

            StepHeader {
                text: qsTr("Share a folder") + welcomeWindow._hack
                picture: "qrc:///Images/Step2.png"
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.margins: 50
                spacing: 20

                OurControls.WelcomeText {
                    Layout.fillWidth: true
                    text: qsTr("If you want other Vantorel users to have access to files on this computer, select a folder to share and give it a name.")
                          + welcomeWindow._hack
                }

                GridLayout {
                    Layout.fillWidth: true
                    columns: 3
                    rowSpacing: 10
                    columnSpacing: 10

                    OurControls.Heading2 {
                        Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                        font.pixelSize: 18
                        text: qsTr("Share") + welcomeWindow._hack
                    }
                    TextField {
                        id: shareFullPathField
                        objectName: "shareFullPathField"
                        Layout.preferredWidth: 300
                        style: OurStyles.ControlStyles.textFieldStyle
                    }
                    OurControls.ButtonWhite {
                        objectName: "browseButton"
                        minimumWidth: 35
                        action: browseAction
                    }

                    OurControls.Heading2 {
                        Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                        font.pixelSize: 18
                        text: qsTr("Name") + welcomeWindow._hack
                    }
                    TextField {
                        id: shareNameField
                        objectName: "shareNameField"
                        Layout.preferredWidth: 300
                        style: OurStyles.ControlStyles.textFieldStyle
                    }
                    Item { width: 1; height: 1 }
                }

                // Says why "Next" stays disabled: the server would refuse the share as typed. Its room is
                // kept while hidden, so the step does not move when it shows.
                OurControls.TextBlock {
                    objectName: "shareProblemHint"
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    color: OurStyles.ControlStyles.theme.simulatedIO
                    // Read again when the language changes: the view model words it.
                    readonly property string hint: welcomeWindow._welcome
                                                   ? welcomeWindow._welcome.shareDetailsHint + welcomeWindow._hack : ""
                    opacity: hint !== "" ? 1 : 0
                    // A blank stands in while hidden, so that the hint's line keeps its height.
                    text: hint !== "" ? hint : " "
                }

                OurControls.TextBlock {
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    textFormat: Text.RichText
                    text: qsTr("You can add more shares or remove them at any time by clicking <b>Configure</b> in the ")
                          + welcomeWindow._localServerTabName + qsTr(" tab.")
                }

                Item { Layout.fillHeight: true }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 57
                color: OurStyles.ControlStyles.theme.backgroundPanel1
                OurControls.ButtonWhite {
                    objectName: "step2QuitButton"
                    anchors { left: parent.left; leftMargin: 30; verticalCenter: parent.verticalCenter }
                    action: quitAction
                    text: qsTr("Quit") + welcomeWindow._hack
                }
                Row {
                    anchors { right: parent.right; rightMargin: 30; verticalCenter: parent.verticalCenter }
                    spacing: 10
                    OurControls.ButtonWhite {
                        objectName: "step2NextButton"
                        action: toStep3Action
                        text: qsTr("Next") + welcomeWindow._hack
                    }
                    OurControls.ButtonWhite {
                        objectName: "step2SkipButton"
                        action: skipToStep3Action
                        text: qsTr("Skip") + welcomeWindow._hack
                    }
                }
            }
        }

        // Step 3: what to do next, and the end of the welcome.
        ColumnLayout {
            id: step3
            objectName: "step3"
            anchors.fill: parent
            onImplicitHeightChanged: Qt.callLater(welcomeWindow._fitHeight)
            spacing: 0
            visible: welcomeWindow._step === 3
            focus: visible

            StepHeader {
                text: qsTr("All Done!") + welcomeWindow._hack
                picture: "qrc:///Images/Step3.png"
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.margins: 50
                spacing: 20

                OurControls.WelcomeText {
                    Layout.fillWidth: true
                    text: qsTr("You can now connect to other Vantorels with the plus button in the top right corner of the main window.")
                          + welcomeWindow._hack
                }
                OurControls.WelcomeText {
                    Layout.fillWidth: true
                    textFormat: Text.RichText
                    text: qsTr("If your system is running a firewall, you will need to add exceptions for ports TCP <b>30303-30304</b> and UDP <b>5001-5009</b>.")
                          + welcomeWindow._hack
                }
                OurControls.WelcomeText {
                    Layout.fillWidth: true
                    textFormat: Text.RichText
                    text: qsTr("You can configure users and shares by clicking <b>Configure</b> in the ")
                          + welcomeWindow._localServerTabName
                          + qsTr(" tab, or for more information see <b>Vantorel Help</b> in the <b>Help</b> menu.")
                          + welcomeWindow._hack
                }

                Item { Layout.fillHeight: true }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 57
                color: OurStyles.ControlStyles.theme.backgroundPanel2
                OurControls.ButtonWhite {
                    objectName: "step3QuitButton"
                    anchors { left: parent.left; leftMargin: 30; verticalCenter: parent.verticalCenter }
                    action: quitAction
                    text: qsTr("Quit") + welcomeWindow._hack
                }
                OurControls.ButtonWhite {
                    objectName: "step3CloseButton"
                    anchors { right: parent.right; rightMargin: 30; verticalCenter: parent.verticalCenter }
                    action: closeAction
                    text: qsTr("Close") + welcomeWindow._hack
                }
            }
        }
    }
}
