import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Layouts 1.1
import QtQml 2.15
import "../../../../Controls" as OurControls
import "../../../../Styles" as OurStyles

// The server's user accounts: the list with new, duplicate and remove on the left, the selected user's
// rights, limits and expiry on the right. Values reach the controls through Binding elements, which
// keep following the selected user after the user has clicked or typed; the controls write back on
// click, on every text change and on every change of a combo box's index.
Item {
    id: usersTab
    objectName: "usersTab"

    readonly property var _users: configurationWindow.session && configurationWindow.session.configuration
                                  ? configurationWindow.session.configuration.usersData : null
    readonly property var _user: _users ? _users.selectedUser : null
    readonly property bool _hasUser: _user !== null && _user !== undefined

    // Accessors that stand for "no user selected" with neutral values.
    function _flag(name) { return _hasUser ? _user[name] === true : false; }
    function _text(name) { return _hasUser && _user[name] !== undefined ? _user[name] : ""; }
    function _index(name) { return _hasUser && _user[name] >= 0 ? _user[name] : 0; }

    function _oneMonthFromToday() {
        var date = new Date();
        date.setMonth(date.getMonth() + 1);
        return date;
    }

    function _expiryDate() {
        if (!_hasUser)
            return _oneMonthFromToday();
        var expiry = _user.accountExpiry;
        if (expiry instanceof Date && !isNaN(expiry.getTime()))
            return expiry;
        return _oneMonthFromToday();
    }

    // Writes the picker's date to the selected user when expiry is on and it is another day than the
    // user's own, so that showing a user never marks it changed.
    function _writeExpiryDate() {
        if (!_hasUser || _user.accountExpiryEnabled !== true)
            return;
        var date = expiryPicker.currentDate;
        var stored = _user.accountExpiry;
        if (stored instanceof Date && !isNaN(stored.getTime()) && stored.toDateString() === date.toDateString())
            return;
        _user.accountExpiry = date;
    }

    function _firstSelectedRow() {
        var first = -1;
        usersTable.selection.forEach(function(row) {
            if (first < 0)
                first = row;
        });
        return first;
    }

    function _selectRow(row) {
        usersTable.selection.clear();
        if (row < 0)
            return;
        usersTable.currentRow = row;
        usersTable.selection.select(row);
    }

    function _showMessage(caption, text, imageType, buttonType) {
        var window = mainWindow.createWindowCentered("qrc:///Views/Utilities/MessageBoxWindow.qml", configurationWindow, {
            "captionText": caption,
            "messageText": text,
            "imageType": imageType,
            "buttonType": buttonType
        });
        if (window)
            window.show();
        return window;
    }

    function _openNewUserWindow(title, add) {
        var window = mainWindow.createWindowCentered(
                    "qrc:///Views/LeftOrRightSessionPanels/Configuration/Users/NewUserWindow.qml", configurationWindow);
        if (window === null)
            return;
        window.title = title;
        window.okButtonClicked.connect(function(username, password) {
            var index = add(username, password);
            if (index === -1)
                return;
            usersTab._users.selectedUserIndex = index;
            usersTab._selectRow(index);
        });
        window.show();
    }

    function newUser() {
        if (!_users)
            return;
        _openNewUserWindow(qsTr("New User") + OurStyles.ControlStyles.hack, function(username, password) {
            return usersTab._users.addNewUser(username, password);
        });
    }

    function duplicateUser() {
        if (!_users)
            return;
        _openNewUserWindow(qsTr("Duplicate User") + OurStyles.ControlStyles.hack, function(username, password) {
            return usersTab._users.addNewUserBasedOnPropertiesOfCurrentlySelectedItem(username, password);
        });
    }

    function removeUser(row) {
        if (!_users || row < 0)
            return;
        if (_users.isTheLastAdministrativeAccount(row)) {
            _showMessage(qsTr("Error") + OurStyles.ControlStyles.hack,
                         qsTr("Cannot remove the last administrative user account."), "Error", "OK");
            return;
        }
        var window = _showMessage(qsTr("Warning") + OurStyles.ControlStyles.hack,
                                  qsTr("Are you sure you want to remove the selected user?") + OurStyles.ControlStyles.hack,
                                  "Warning", "YesNo");
        if (window === null)
            return;
        window.yesButtonClicked.connect(function() {
            var index = usersTab._users.removeUserAt(row);
            usersTab._users.selectedUserIndex = index;
            usersTab._selectRow(index);
        });
    }

    function resetPassword() {
        if (!_users)
            return;
        var window = mainWindow.createWindowCentered(
                    "qrc:///Views/LeftOrRightSessionPanels/Configuration/Users/ResetPasswordWindow.qml",
                    configurationWindow);
        if (window === null)
            return;
        window.okButtonClicked.connect(function(password) {
            usersTab._users.resetPassword(usersTab._users.selectedUserIndex, password);
        });
        window.show();
    }

    Connections {
        target: usersTab._users
        ignoreUnknownSignals: true
        function onSelectFirstRow() {
            if (usersTable.rowCount > 0)
                usersTab._selectRow(0);
        }
    }

    RowLayout {
        anchors { fill: parent; topMargin: 30; leftMargin: 30; rightMargin: 30; bottomMargin: 15 }
        spacing: 50

        ColumnLayout {
            Layout.preferredWidth: 230
            Layout.fillHeight: true
            spacing: 10

            TableView {
                id: usersTable
                objectName: "usersTable"
                Layout.fillWidth: true
                Layout.fillHeight: true
                model: usersTab._users ? usersTab._users.users : null
                frameVisible: false
                focus: true
                style: OurStyles.ControlStyles.tableViewStyle

                Keys.onPressed: {
                    if (event.key === Qt.Key_Delete) {
                        usersTab.removeUser(usersTab._firstSelectedRow());
                        event.accepted = true;
                    } else if (event.key === Qt.Key_N && (event.modifiers & (Qt.ShiftModifier | Qt.ControlModifier))) {
                        usersTab.newUser();
                        event.accepted = true;
                    }
                }

                TableViewColumn {
                    role: "name"
                    title: qsTr("Name") + OurStyles.ControlStyles.hack
                    // With the two other columns as wide as the table's 230.
                    width: 120
                    resizable: false
                    movable: false
                }
                TableViewColumn {
                    role: "admin"
                    width: 60
                    resizable: false
                    movable: false
                    delegate: Item {
                        Text {
                            objectName: "tableCell"
                            textFormat: Text.PlainText
                            anchors { fill: parent; leftMargin: 10 }
                            text: styleData.value !== undefined && styleData.value !== null ? styleData.value : ""
                            color: styleData.selected ? "white" : OurStyles.ControlStyles.theme.foregroundText
                            opacity: 0.5
                            verticalAlignment: Text.AlignVCenter
                            elide: Text.ElideRight
                            font.family: OurStyles.ControlStyles.regularFont
                            font.pixelSize: 14
                            renderType: Text.NativeRendering
                        }
                    }
                }
                TableViewColumn {
                    // Room for the trash button and the vertical scroll bar.
                    width: 34
                    resizable: false
                    movable: false
                    delegate: OurControls.ButtonTransparent {
                        Image {
                            anchors.centerIn: parent
                            source: styleData.selected ? "qrc:///Images/TrashWhite.svg" : "qrc:///Images/TrashBlack.svg"
                        }
                        onClicked: usersTab.removeUser(styleData.row)
                    }
                }
            }

            RowLayout {
                spacing: 10
                OurControls.ButtonWhite {
                    objectName: "newUserButton"
                    text: qsTr("New User") + OurStyles.ControlStyles.hack
                    onClicked: usersTab.newUser()
                }
                OurControls.ButtonWhite {
                    objectName: "duplicateUserButton"
                    text: qsTr("Duplicate") + OurStyles.ControlStyles.hack
                    enabled: usersTab._hasUser && usersTable.selection.count === 1
                    onClicked: usersTab.duplicateUser()
                }
            }
        }

        ColumnLayout {
            objectName: "selectedUserColumn"
            Layout.preferredWidth: 400
            Layout.alignment: Qt.AlignTop
            visible: usersTab._hasUser
            spacing: 30

            OurControls.Heading1 {
                text: usersTab._text("displayName")
            }

            ColumnLayout {
                spacing: 15

                CheckBox {
                    id: administratorCheck
                    objectName: "administratorCheckBox"
                    text: qsTr("Allow user to administer this server") + OurStyles.ControlStyles.hack
                    style: OurStyles.ControlStyles.checkBoxStyle
                    enabled: {
                        // The rights are read here so that the test runs again when they change.
                        var administrator = usersTab._flag("isAdministrator");
                        if (!usersTab._hasUser || usersTab._flag("isDisabled") || administrator === null)
                            return false;
                        // The selected user is the table's selected row.
                        return !usersTab._users.isTheLastAdministrativeAccount(usersTab._users.selectedUserIndex);
                    }
                    onClicked: {
                        if (usersTab._hasUser)
                            usersTab._user.isAdministrator = checked;
                    }
                }

                CheckBox {
                    id: lockCheck
                    objectName: "lockUserToShareCheckBox"
                    text: qsTr("Lock user to share") + OurStyles.ControlStyles.hack
                    style: OurStyles.ControlStyles.checkBoxStyle
                    visible: usersTab._flag("isEnabledAndNotAnAdministrator")
                    enabled: usersTab._flag("isEnabledAndNotAnAdministrator")
                    onClicked: {
                        if (usersTab._hasUser)
                            usersTab._user.lockUserToDirectory = checked;
                    }
                }

                ComboBox {
                    id: lockShareCombo
                    objectName: "lockShareComboBox"
                    Layout.preferredWidth: 150
                    Layout.leftMargin: 20
                    model: usersTab._users ? usersTab._users.lockUserToDirectoryShareNames : null
                    textRole: "display"
                    style: OurStyles.ControlStyles.comboBoxStyle
                    visible: usersTab._flag("isEnabledAndNotAnAdministrator") && usersTab._flag("lockUserToDirectory")
                    enabled: usersTab._flag("isEnabledAndNotAnAdministrator")
                    onCurrentIndexChanged: {
                        if (usersTab._hasUser && currentIndex >= 0)
                            usersTab._user.lockUserToDirectoryShareSelected = currentIndex;
                    }
                }

                CheckBox {
                    id: readOnlyCheck
                    objectName: "readOnlyCheckBox"
                    text: qsTr("Read only access") + OurStyles.ControlStyles.hack
                    style: OurStyles.ControlStyles.checkBoxStyle
                    enabled: !usersTab._flag("isDisabled")
                    onClicked: {
                        if (usersTab._hasUser)
                            usersTab._user.readOnlyAccess = checked;
                    }
                }

                CheckBox {
                    id: limitUploadCheck
                    objectName: "limitUploadCheckBox"
                    text: qsTr("Limit upload speed") + OurStyles.ControlStyles.hack
                    style: OurStyles.ControlStyles.checkBoxStyle
                    visible: !usersTab._flag("readOnlyAccess")
                    enabled: !usersTab._flag("isDisabled")
                    onClicked: {
                        if (usersTab._hasUser)
                            usersTab._user.limitUpload = checked;
                        uploadField.placeholderText = checked ? "" : qsTr("Unlimited") + OurStyles.ControlStyles.hack;
                    }
                }

                RowLayout {
                    Layout.leftMargin: 20
                    spacing: 10
                    visible: !usersTab._flag("readOnlyAccess") && usersTab._flag("limitUpload")

                    TextField {
                        id: uploadField
                        objectName: "limitUploadTextField"
                        Layout.preferredWidth: 75
                        placeholderText: qsTr("Unlimited") + OurStyles.ControlStyles.hack
                        validator: RegExpValidator { regExp: /^\d+$/ }
                        style: OurStyles.ControlStyles.textFieldStyle
                        enabled: !usersTab._flag("isDisabled")
                        onTextChanged: {
                            if (usersTab._hasUser)
                                usersTab._user.limitUploadBitRate = text;
                        }
                    }
                    ComboBox {
                        id: uploadUnitCombo
                        objectName: "limitUploadUnitComboBox"
                        Layout.preferredWidth: 85
                        model: typeof gl_main !== "undefined" && gl_main !== null ? gl_main.transferLimitUnits : null
                        textRole: "display"
                        style: OurStyles.ControlStyles.comboBoxStyle
                        enabled: !usersTab._flag("isDisabled")
                        onCurrentIndexChanged: {
                            if (usersTab._hasUser && currentIndex >= 0)
                                usersTab._user.limitUploadUnitSelected = currentIndex;
                        }
                    }
                }

                CheckBox {
                    id: limitDownloadCheck
                    objectName: "limitDownloadCheckBox"
                    text: qsTr("Limit download speed") + OurStyles.ControlStyles.hack
                    style: OurStyles.ControlStyles.checkBoxStyle
                    enabled: !usersTab._flag("isDisabled")
                    onClicked: {
                        if (usersTab._hasUser)
                            usersTab._user.limitDownload = checked;
                        downloadField.placeholderText = checked ? "" : qsTr("Unlimited") + OurStyles.ControlStyles.hack;
                    }
                }

                RowLayout {
                    Layout.leftMargin: 20
                    spacing: 10
                    visible: usersTab._flag("limitDownload")

                    TextField {
                        id: downloadField
                        objectName: "limitDownloadTextField"
                        Layout.preferredWidth: 75
                        placeholderText: qsTr("Unlimited") + OurStyles.ControlStyles.hack
                        validator: RegExpValidator { regExp: /^\d+$/ }
                        style: OurStyles.ControlStyles.textFieldStyle
                        enabled: !usersTab._flag("isDisabled")
                        onTextChanged: {
                            if (usersTab._hasUser)
                                usersTab._user.limitDownloadBitRate = text;
                        }
                    }
                    ComboBox {
                        id: downloadUnitCombo
                        objectName: "limitDownloadUnitComboBox"
                        Layout.preferredWidth: 85
                        model: typeof gl_main !== "undefined" && gl_main !== null ? gl_main.transferLimitUnits : null
                        textRole: "display"
                        style: OurStyles.ControlStyles.comboBoxStyle
                        enabled: !usersTab._flag("isDisabled")
                        onCurrentIndexChanged: {
                            if (usersTab._hasUser && currentIndex >= 0)
                                usersTab._user.limitDownloadUnitSelected = currentIndex;
                        }
                    }
                }

                CheckBox {
                    id: expiryCheck
                    objectName: "accountExpiryCheckBox"
                    text: qsTr("Account expiry") + OurStyles.ControlStyles.hack
                    style: OurStyles.ControlStyles.checkBoxStyle
                    visible: !usersTab._flag("isAdministrator")
                    enabled: usersTab._flag("isEnabledAndNotAnAdministrator")
                    onClicked: {
                        if (usersTab._hasUser)
                            usersTab._user.accountExpiryEnabled = checked;
                    }
                }

                OurControls.DatePicker {
                    id: expiryPicker
                    objectName: "accountExpiryDatePicker"
                    Layout.preferredWidth: 150
                    Layout.leftMargin: 20
                    width: 150
                    visible: !usersTab._flag("isAdministrator") && usersTab._flag("accountExpiryEnabled")
                    enabled: usersTab._flag("isEnabledAndNotAnAdministrator")
                    minimumDate: new Date()
                    parentWindow: configurationWindow
                    // Decided once the bindings that may have set the date are done: the picker's first
                    // date and the date of a newly selected user are no edits.
                    onCurrentDateChanged: Qt.callLater(usersTab._writeExpiryDate)
                }

                CheckBox {
                    id: disableCheck
                    objectName: "disableAccountCheckBox"
                    text: qsTr("Disable account") + OurStyles.ControlStyles.hack
                    style: OurStyles.ControlStyles.checkBoxStyle
                    visible: !usersTab._flag("isAdministrator")
                    enabled: usersTab._flag("provideDisabledCheckbox")
                    onClicked: {
                        if (usersTab._hasUser)
                            usersTab._user.isDisabled = checked;
                    }
                }

                OurControls.ButtonWhite {
                    objectName: "resetPasswordButton"
                    text: qsTr("Reset Password") + OurStyles.ControlStyles.hack
                    enabled: !usersTab._flag("isDisabled")
                    onClicked: usersTab.resetPassword()
                }
            }
        }

        Item { Layout.fillWidth: true }
    }

    // The table's current row and the selected user follow each other.
    Binding {
        target: usersTable
        property: "currentRow"
        value: usersTab._users ? usersTab._users.selectedUserIndex : -1
    }
    Connections {
        target: usersTable
        function onCurrentRowChanged() {
            // A list being rebuilt passes through -1; that is no choice of the user's.
            if (usersTab._users && usersTable.currentRow >= 0
                    && usersTable.currentRow !== usersTab._users.selectedUserIndex)
                usersTab._users.selectedUserIndex = usersTable.currentRow;
        }
    }
    // Rebuilding the list (after Apply, for one) clears the table's selection, which draws the row
    // highlight; the selected user stays, and so does its highlight.
    Connections {
        target: usersTable.model
        ignoreUnknownSignals: true
        function onModelReset() { Qt.callLater(usersTab._highlightSelectedUser); }
        function onRowsInserted() { Qt.callLater(usersTab._highlightSelectedUser); }
        function onRowsRemoved() { Qt.callLater(usersTab._highlightSelectedUser); }
    }
    Connections {
        target: usersTab._users
        ignoreUnknownSignals: true
        function onSelectedUserIndexSignal() { Qt.callLater(usersTab._highlightSelectedUser); }
    }
    function _highlightSelectedUser() {
        var row = usersTab._users ? usersTab._users.selectedUserIndex : -1;
        if (row >= 0 && row < usersTable.rowCount && !usersTable.selection.contains(row))
            _selectRow(row);
    }

    // The selected user's values; a Binding element sets them again whenever they change, also after
    // the user has clicked or typed into the control.
    Binding { target: administratorCheck; property: "checked"; value: usersTab._flag("isAdministrator") }
    Binding { target: lockCheck; property: "checked"; value: usersTab._flag("lockUserToDirectory") }
    Binding {
        target: lockShareCombo
        property: "currentIndex"
        value: usersTab._index("lockUserToDirectoryShareSelected")
        when: usersTab._hasUser
        restoreMode: Binding.RestoreNone
    }
    Binding { target: readOnlyCheck; property: "checked"; value: usersTab._flag("readOnlyAccess") }
    Binding { target: limitUploadCheck; property: "checked"; value: usersTab._flag("limitUpload") }
    Binding { target: uploadField; property: "text"; value: usersTab._text("limitUploadBitRate") }
    Binding {
        target: uploadUnitCombo
        property: "currentIndex"
        value: usersTab._index("limitUploadUnitSelected")
        when: usersTab._hasUser
        restoreMode: Binding.RestoreNone
    }
    Binding { target: limitDownloadCheck; property: "checked"; value: usersTab._flag("limitDownload") }
    Binding { target: downloadField; property: "text"; value: usersTab._text("limitDownloadBitRate") }
    Binding {
        target: downloadUnitCombo
        property: "currentIndex"
        value: usersTab._index("limitDownloadUnitSelected")
        when: usersTab._hasUser
        restoreMode: Binding.RestoreNone
    }
    Binding { target: expiryCheck; property: "checked"; value: usersTab._flag("accountExpiryEnabled") }
    Binding { target: expiryPicker; property: "currentDate"; value: usersTab._expiryDate() }
    Binding { target: disableCheck; property: "checked"; value: usersTab._flag("isDisabled") }
}
