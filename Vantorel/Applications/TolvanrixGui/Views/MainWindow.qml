import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Controls.Styles 1.3
import QtQuick.Dialogs 1.2
import QtQuick.Layouts 1.1
import QtQuick.Window 2.2
import QtGraphicalEffects 1.0
import "../Controls" as OurControls
import "../Styles" as OurStyles

// The main window: two file panes with a tab per session (left the local computer, right the servers),
// the centre column with the logo and the transfer buttons, and the lower tab area with the transfer
// lists, the watch folders and the server activity. The panes, the centre buttons and the lower tabs are
// loaded from their own files under this folder.
ApplicationWindow {
    id: mainWindow

    // Below this size the content keeps it and scroll bars appear; the window itself may be smaller.
    readonly property int contentMinimumWidth: 940
    readonly property int contentMinimumHeight: 700

    // The last window of each kind that this window created (null once it is gone).
    property var messageWindow: null
    property var aboutWindow: null
    property var connectWindow: null
    property var settingsWindow: null
    property var _transferSettingsWindow: null
    property var _welcomeWindow: null
    property var _watchFolderNameWindow: null

    readonly property bool _hasMain: typeof gl_main !== "undefined" && gl_main !== null
    readonly property var _generalData: _hasMain && gl_main.settingsData ? gl_main.settingsData.generalData : null
    readonly property bool _leftBrowserIsVisible: _generalData ? _generalData.leftBrowserIsVisible !== false : true
    readonly property bool _rightBrowserIsVisible: _generalData ? _generalData.rightBrowserIsVisible !== false : true
    readonly property bool _bottomPanelIsVisible: _generalData ? _generalData.bottomPanelIsVisible !== false : true
    readonly property var _internationalization: _hasMain ? gl_main.internationalization : null
    readonly property string _hack: OurStyles.ControlStyles.hack

    property Action simpleUploadFilesAndFolders: Action {
        enabled: _hasMain && gl_main.canCurrentlyStartAnUpload === true
        onTriggered: mainWindow.doUploadOrDownload(true)
    }
    property Action advancedUploadFilesAndFolders: Action {
        enabled: _hasMain && gl_main.canCurrentlyStartAnUpload === true
        onTriggered: mainWindow.doUploadOrDownload(true)
    }
    property Action simpleDownloadFilesAndFolders: Action {
        enabled: _hasMain && gl_main.canCurrentlyStartADownload === true
        onTriggered: mainWindow.doUploadOrDownload(false)
    }
    property Action advancedDownloadFilesAndFolders: Action {
        enabled: _hasMain && gl_main.canCurrentlyStartADownload === true
        onTriggered: mainWindow.doUploadOrDownload(false)
    }
    property Action advancedAddNewWatchFolder: Action {
        enabled: _hasMain && gl_main.canAddNewWatchFolder === true
        onTriggered: gl_main.addNewWatchFolderPart1of2()
    }
    property Action _newConnectionOnTheRight: Action {
        onTriggered: mainWindow.raiseConnectWindow(false)
    }

    title: "Vantorel"
    width: 1280
    height: 920
    visible: true
    color: OurStyles.ControlStyles.theme.backgroundWindow

    // Creates the window of the resource address centred over its parent, not yet shown; null when it
    // cannot be made.
    function createWindowCentered(windowQml, parentWindow, properties) {
        var component = Qt.createComponent(windowQml);
        if (component.status === Component.Error) {
            console.log("Cannot load: " + component.errorString());
            return null;
        }
        var window = properties !== undefined && properties !== null
                ? component.createObject(parentWindow, properties)
                : component.createObject(parentWindow);
        if (window === null) {
            console.log("Null window from create object.");
            return null;
        }
        centerWindow(window, parentWindow);
        return window;
    }

    function centerWindow(window, parentWindow) {
        window.x = parentWindow.x + (parentWindow.width - window.width) / 2;
        window.y = parentWindow.y + (parentWindow.height - window.height) / 2;
    }

    function activeSessionIsReconnecting() {
        if (!_hasMain || !gl_main.activeRemoteSession)
            return false;
        return gl_main.activeRemoteSession.isReconnecting === true;
    }

    function saveGeneralSettings() {
        if (_hasMain && gl_main.settingsData)
            gl_main.settingsData.saveAll();
    }

    function doUploadOrDownload(isUpload) {
        var name = gl_main.getSuggestedTransferName(isUpload);
        if (_generalData && _generalData.dontPromptForATransferName === true) {
            gl_main.transferSelectedFilesAndFolders(name, isUpload);
            return;
        }
        var left = gl_main.getFullPathOfCurrentLeftFileOrFolder();
        var right = gl_main.getFullPathOfCurrentRightFileOrFolder();
        var window = createWindowCentered("qrc:///Views/CenterPanel/TransferSettingsWindow.qml", mainWindow, {
            "transferName": name,
            "isUpload": isUpload,
            "sourcePath": isUpload ? left : right,
            "targetPath": isUpload ? right : left
        });
        if (window === null)
            return;
        _transferSettingsWindow = window;
        window.okButtonClicked.connect(function() {
            gl_main.transferSelectedFilesAndFolders(window.transferName, window.isUpload);
        });
        window.show();
    }

    function raiseConnectWindow(isSource) {
        var window = createWindowCentered("qrc:///Views/Connect/ConnectWindow.qml", mainWindow, {
            "injectedConnectWindowViewModel": gl_main.connectData
        });
        if (window === null)
            return;
        connectWindow = window;
        gl_main.connectData.initialize(isSource);
        window.show();
    }

    function raiseSettingsWindow() {
        var window = createWindowCentered("qrc:///Views/Settings/SettingsWindow.qml", mainWindow);
        if (window === null)
            return;
        settingsWindow = window;
        window.show();
    }

    function raiseAboutWindow() {
        var window = createWindowCentered("qrc:///Views/Utilities/AboutWindow.qml", mainWindow);
        if (window === null)
            return;
        aboutWindow = window;
        window.show();
    }

    function showMessage(message) {
        if (!messageWindow) {
            messageWindow = createWindowCentered("qrc:///Views/Utilities/MessageBoxWindow.qml", mainWindow, {
                "captionText": qsTr("Information") + _hack,
                "imageType": "Warning",
                "buttonType": "OK"
            });
            if (!messageWindow)
                return;
        }
        // While a message is on screen, further ones are dropped.
        if (messageWindow.visible)
            return;
        messageWindow.messageText = message;
        centerWindow(messageWindow, mainWindow);
        messageWindow.show();
    }

    // The tab collection of one side, or null while its view is not loaded.
    function _collection(isSource) {
        return isSource ? leftTabsLoader.item : rightTabsLoader.item;
    }

    function _reportActiveTab(collection, isSource) {
        if (!collection || isSource || collection.count === 0)
            return;
        var tab = collection.getTab(collection.currentIndex);
        if (tab && tab.item)
            gl_main.notifyActivatedFileBrowserTab(tab.item.getClientID());
    }

    function addNewFileBrowserTab(session, sessionName, isSource) {
        var collection = _collection(isSource);
        if (!collection)
            return;
        var component = Qt.createComponent("qrc:///Views/LeftOrRightSessionPanels/BrowserTab.qml");
        if (component.status === Component.Error) {
            console.log("Cannot load: " + component.errorString());
            return;
        }
        var tab = collection.addTab(sessionName, component);
        tab.visibleChanged.connect(function() { mainWindow._reportActiveTab(collection, isSource); });
        tab.active = true;
        tab.item.setTheSession(session);
        _reportActiveTab(collection, isSource);
        collection.currentIndex = collection.count - 1;
    }

    function removeFileBrowserTab(clientID) {
        var collections = [leftTabsLoader.item, rightTabsLoader.item];
        for (var c = 0; c < collections.length; ++c) {
            var collection = collections[c];
            if (!collection)
                continue;
            for (var i = 0; i < collection.count; ++i) {
                var tab = collection.getTab(i);
                if (tab && tab.item && tab.item.getClientID() === clientID) {
                    collection.removeTab(i);
                    break;
                }
            }
        }
    }

    function closeFileBrowserTab(collection, tabIndex) {
        var tab = collection.getTab(tabIndex);
        if (!tab || !tab.item)
            return;
        var clientID = tab.item.getClientID();
        collection.removeTab(tabIndex);
        gl_main.notifyRemovedExistingFileBrowserTab(clientID);
    }

    function displayWatchFolderConfirmation(name, host, vantorelID, username, connectionID, source,
                                            destinationMountPoint, destinationRelativePath, destinationForDisplay,
                                            isUdp) {
        var window = createWindowCentered("qrc:///Views/CenterPanel/WatchFolderSetupWindow.qml", mainWindow, {
            "watchFolderName": name,
            "sourcePath": source,
            "targetPath": destinationForDisplay,
            "isRecursive": false
        });
        if (window === null)
            return;
        _watchFolderNameWindow = window;
        window.okButtonClicked.connect(function() {
            gl_main.addNewWatchFolderPart2of2(window.watchFolderName, host, vantorelID, username, connectionID,
                                              source, destinationMountPoint, destinationRelativePath,
                                              destinationForDisplay, isUdp, window.isRecursive);
        });
        window.show();
    }

    function showWelcome(session) {
        var window = createWindowCentered("qrc:///Views/Welcome/WelcomeWindow.qml", mainWindow, { "session": session });
        if (window === null)
            return;
        _welcomeWindow = window;
        window.show();
    }

    // Tabs added at run time live on the JavaScript heap, which is swept only after the window is gone;
    // their items would then reach a window that no longer exists. They are removed while it still does.
    function releaseTabs() {
        var collections = [leftTabsLoader.item, rightTabsLoader.item, lowerTabsLoader.item];
        for (var c = 0; c < collections.length; ++c) {
            var collection = collections[c];
            while (collection && collection.count > 0)
                collection.removeTab(collection.count - 1);
        }
    }

    Component.onCompleted: gl_main.doTheInitialLoad()

    Connections {
        target: Qt.application
        function onAboutToQuit() { mainWindow.releaseTabs(); }
    }

    Connections {
        target: _hasMain ? gl_main : null
        ignoreUnknownSignals: true
        function onExceptionMessage(message) { mainWindow.showMessage(message); }
        function onAddNewFileBrowserTabMessage(session, sessionName, isSource) {
            mainWindow.addNewFileBrowserTab(session, sessionName, isSource);
        }
        function onRemoveOldFileBrowserTabMessage(clientID) { mainWindow.removeFileBrowserTab(clientID); }
        function onShowWelcomeScreen(session) { mainWindow.showWelcome(session); }
        function onDisplayAddNewWatchfolderConfirmation(name, host, vantorelID, username, connectionID, source,
                                                        destinationMountPoint, destinationRelativePath,
                                                        destinationForDisplay, isUdp) {
            mainWindow.displayWatchFolderConfirmation(name, host, vantorelID, username, connectionID, source,
                                                      destinationMountPoint, destinationRelativePath,
                                                      destinationForDisplay, isUdp);
        }
    }

    menuBar: MenuBar {
        style: OurStyles.ControlStyles.menuBarStyle

        Menu {
            title: qsTr("&File") + _hack
            MenuItem {
                // The key is only shown here; the window's key handler acts on it.
                text: qsTr("New Connection\tCtrl+T") + _hack
                onTriggered: mainWindow._newConnectionOnTheRight.trigger()
            }
            MenuItem {
                // A server that answers slowly, or not at all, holds a request no longer than the user wants.
                text: qsTr("Cancel Server Requests") + _hack
                shortcut: "Ctrl+."
                onTriggered: if (_hasMain) gl_main.cancelServerRequestsInProgress()
            }
            MenuItem {
                text: qsTr("Settings") + _hack
                onTriggered: mainWindow.raiseSettingsWindow()
            }
            MenuItem {
                text: qsTr("Exit") + _hack
                shortcut: StandardKey.Quit
                onTriggered: Qt.quit()
            }
        }
        Menu {
            title: qsTr("&Language") + _hack
            MenuItem {
                text: "English"
                checkable: true
                checked: _internationalization ? _internationalization.isEnglish === true : false
                onTriggered: gl_main.internationalization.changeLanguage("en")
            }
            MenuItem {
                text: "한국어"
                checkable: true
                checked: _internationalization ? _internationalization.isKorean === true : false
                onTriggered: gl_main.internationalization.changeLanguage("ko")
            }
            MenuItem {
                text: "Français"
                checkable: true
                checked: _internationalization ? _internationalization.isFrench === true : false
                onTriggered: gl_main.internationalization.changeLanguage("fr")
            }
            MenuItem {
                text: "日本語"
                checkable: true
                checked: _internationalization ? _internationalization.isJapanese === true : false
                onTriggered: gl_main.internationalization.changeLanguage("ja")
            }
            MenuItem {
                text: "Español"
                checkable: true
                checked: _internationalization ? _internationalization.isEspanol === true : false
                onTriggered: gl_main.internationalization.changeLanguage("es")
            }
            MenuItem {
                text: "Deutsch"
                checkable: true
                checked: _internationalization ? _internationalization.isGerman === true : false
                onTriggered: gl_main.internationalization.changeLanguage("de")
            }
        }
        Menu {
            title: qsTr("&Help") + _hack
            MenuItem {
                text: qsTr("Check for updates...") + _hack
                onTriggered: Qt.openUrlExternally("https://www.vantorel.example/updates/" + gl_main.versionForWebCheck)
            }
            MenuItem {
                text: qsTr("Report a bug...") + _hack
                onTriggered: Qt.openUrlExternally("https://www.vantorel.example/support/report-a-problem")
            }
            MenuItem {
                text: qsTr("Vantorel help...") + _hack
                onTriggered: Qt.openUrlExternally("https://www.vantorel.example/support")
            }
            MenuItem {
                text: qsTr("About Vantorel...") + _hack
                onTriggered: mainWindow.raiseAboutWindow()
            }
        }
    }

    // The corner buttons of the two panes and of the lower area.
    Component {
        id: leftTabsCorner
        OurControls.ButtonTransparent {
            visible: mainWindow._rightBrowserIsVisible
            onClicked: {
                gl_main.settingsData.generalData.hideLeftBrowser();
                mainWindow.saveGeneralSettings();
            }
            Image {
                source: "qrc:///Images/ArrowThinWhite.svg"
                sourceSize { width: 16; height: 16 }
                rotation: 180
            }
        }
    }
    Component {
        id: rightTabsCorner
        Row {
            spacing: 2
            OurControls.ButtonTransparent {
                visible: mainWindow._leftBrowserIsVisible
                onClicked: {
                    gl_main.settingsData.generalData.hideRightBrowser();
                    mainWindow.saveGeneralSettings();
                }
                Image {
                    source: "qrc:///Images/ArrowThinWhite.svg"
                    sourceSize { width: 16; height: 16 }
                }
            }
            OurControls.ButtonTransparent {
                onClicked: mainWindow.raiseConnectWindow(false)
                Image { source: "qrc:///Images/AddIcon.png" }
            }
        }
    }
    Component {
        id: lowerAreaCorner
        OurControls.ButtonTransparent {
            onClicked: {
                gl_main.settingsData.generalData.hideBottomPanel();
                mainWindow.saveGeneralSettings();
            }
            Image {
                source: "qrc:///Images/ArrowThinWhite.svg"
                sourceSize { width: 16; height: 16 }
                rotation: 90
            }
        }
    }

    // The contents of the lower tabs.
    Component { id: transfersTabContent; Loader { source: "LowerAreaTabs/TransfersTab.qml" } }
    Component { id: successfulTransfersTabContent; Loader { source: "LowerAreaTabs/SuccessfulTransfersTab.qml" } }
    Component { id: failedTransfersTabContent; Loader { source: "LowerAreaTabs/FailedTransfersTab.qml" } }
    Component { id: watchFoldersTabContent; Loader { source: "LowerAreaTabs/WatchFoldersTab.qml" } }
    Component { id: activityTabContent; Loader { source: "LowerAreaTabs/ActivityTab.qml" } }

    function _tabTitle(text) {
        return _internationalization && _internationalization.transfersTabStringsEnable === false ? "" : text;
    }

    function _fillLowerArea(collection) {
        collection.rightCorner = lowerAreaCorner;
        collection.injectedIndividualTabVisibiltyCallback = function(index) {
            return index !== 4 || (mainWindow._hasMain && gl_main.canShowVantorelServerActivity === true);
        };
        var tabs = [
            [function() { return mainWindow._tabTitle(qsTr("Transfers") + mainWindow._hack); }, transfersTabContent],
            [function() { return mainWindow._tabTitle(qsTr("Successful Transfers") + mainWindow._hack); }, successfulTransfersTabContent],
            [function() { return mainWindow._tabTitle(qsTr("Failed Transfers") + mainWindow._hack); }, failedTransfersTabContent],
            [function() { return mainWindow._tabTitle(qsTr("Watch Folders") + mainWindow._hack); }, watchFoldersTabContent],
            [function() { return mainWindow._tabTitle(qsTr("Vantorel Server Activity") + mainWindow._hack); }, activityTabContent]
        ];
        for (var i = 0; i < tabs.length; ++i) {
            var tab = collection.addTab("", tabs[i][1]);
            tab.title = Qt.binding(tabs[i][0]);
        }
        var activity = collection.getTab(4);
        activity.enabled = Qt.binding(function() { return mainWindow._hasMain && gl_main.canShowVantorelServerActivity === true; });
        collection.currentIndex = 0;
    }

    ScrollView {
        id: windowScroll
        anchors.fill: parent
        style: OurStyles.ControlStyles.scrollViewStyle
        horizontalScrollBarPolicy: mainWindow.width < mainWindow.contentMinimumWidth ? Qt.ScrollBarAlwaysOn
                                                                                     : Qt.ScrollBarAlwaysOff
        verticalScrollBarPolicy: mainWindow.height < mainWindow.contentMinimumHeight ? Qt.ScrollBarAlwaysOn
                                                                                     : Qt.ScrollBarAlwaysOff

        Item {
            id: content
            width: Math.max(mainWindow.width, mainWindow.contentMinimumWidth)
            height: Math.max(mainWindow.height, mainWindow.contentMinimumHeight) - 26
            focus: true

            Keys.onPressed: {
                if (event.key === Qt.Key_T && (event.modifiers & Qt.ControlModifier)) {
                    mainWindow._newConnectionOnTheRight.trigger();
                    event.accepted = true;
                }
            }

            ColumnLayout {
                anchors.fill: parent
                spacing: 0

                RowLayout {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    spacing: 0

                    OurControls.ButtonWhite {
                        Layout.fillHeight: true
                        Layout.preferredWidth: 32
                        minimumWidth: 32
                        leftPadding: 0
                        rightPadding: 0
                        visible: !mainWindow._leftBrowserIsVisible
                        onClicked: {
                            gl_main.settingsData.generalData.showLeftBrowser();
                            mainWindow.saveGeneralSettings();
                        }
                        Image {
                            source: "qrc:///Images/ArrowThin.svg"
                            sourceSize { width: 16; height: 16 }
                        }
                    }

                    OurControls.SplitView {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        orientation: Qt.Vertical

                        // The upper area: both panes and the centre column.
                        Item {
                            Layout.fillHeight: true
                            Layout.minimumHeight: 330

                            RowLayout {
                                anchors.fill: parent
                                spacing: 10

                                Item {
                                    id: leftPane
                                    Layout.fillWidth: true
                                    Layout.fillHeight: true
                                    Layout.minimumWidth: 300
                                    visible: mainWindow._leftBrowserIsVisible

                                    Rectangle {
                                        anchors.fill: parent
                                        color: OurStyles.ControlStyles.theme.backgroundPanel1
                                        visible: leftTabsLoader.status !== Loader.Ready
                                        Rectangle {
                                            anchors { left: parent.left; right: parent.right; top: parent.top }
                                            height: 34
                                            color: OurStyles.ControlStyles.theme.tabHeaderBackground
                                        }
                                    }
                                    Loader {
                                        id: leftTabsLoader
                                        anchors.fill: parent
                                        source: "LeftOrRightSessionPanels/BrowserTabsCollection.qml"
                                        onLoaded: item.rightCorner = leftTabsCorner
                                    }
                                    Connections {
                                        target: leftTabsLoader.item
                                        ignoreUnknownSignals: true
                                        function onCloseButtonClicked(tabIndex) {
                                            mainWindow.closeFileBrowserTab(leftTabsLoader.item, tabIndex);
                                        }
                                    }
                                }

                                ColumnLayout {
                                    Layout.preferredWidth: 145
                                    Layout.maximumWidth: 145
                                    Layout.fillHeight: true
                                    spacing: 15

                                    Image {
                                        Layout.alignment: Qt.AlignHCenter
                                        Layout.maximumWidth: 145
                                        Layout.maximumHeight: 160
                                        Layout.preferredWidth: Math.min(145, implicitWidth)
                                        Layout.preferredHeight: Math.min(160, implicitHeight)
                                        fillMode: Image.PreserveAspectFit
                                        source: mainWindow._hasMain ? gl_main.logoPath : ""
                                    }
                                    Loader {
                                        Layout.fillWidth: true
                                        source: mainWindow._hasMain && gl_main.orchestrationData
                                                && gl_main.orchestrationData.isSimpleMode === true
                                                ? "CenterPanel/SimpleTransferButtons.qml"
                                                : "CenterPanel/CenterPanelButtons.qml"
                                    }
                                    Item { Layout.fillHeight: true }
                                }

                                Item {
                                    id: rightPane
                                    Layout.fillWidth: true
                                    Layout.fillHeight: true
                                    Layout.minimumWidth: 300
                                    visible: mainWindow._rightBrowserIsVisible

                                    Rectangle {
                                        anchors.fill: parent
                                        color: OurStyles.ControlStyles.theme.backgroundPanel1
                                        visible: rightTabsLoader.status !== Loader.Ready
                                        Rectangle {
                                            anchors { left: parent.left; right: parent.right; top: parent.top }
                                            height: 34
                                            color: OurStyles.ControlStyles.theme.tabHeaderBackground
                                            Loader {
                                                anchors { right: parent.right; top: parent.top; margins: 4 }
                                                sourceComponent: rightTabsCorner
                                            }
                                        }
                                    }
                                    Loader {
                                        id: rightTabsLoader
                                        anchors.fill: parent
                                        source: "LeftOrRightSessionPanels/BrowserTabsCollection.qml"
                                        onLoaded: item.rightCorner = rightTabsCorner
                                    }
                                    Connections {
                                        target: rightTabsLoader.item
                                        ignoreUnknownSignals: true
                                        function onCloseButtonClicked(tabIndex) {
                                            mainWindow.closeFileBrowserTab(rightTabsLoader.item, tabIndex);
                                        }
                                    }

                                    // Points the way to the "+" button while no server is connected.
                                    Row {
                                        anchors { right: parent.right; rightMargin: 14; top: parent.top; topMargin: 40 }
                                        spacing: 4
                                        visible: !(mainWindow._hasMain && gl_main.hasActiveRemoteSession === true)
                                        Text {
                                            objectName: "connectHint"
                                            anchors.bottom: parent.bottom
                                            textFormat: Text.RichText
                                            text: qsTr("Click the <b>+</b> to connect to a Vantorel") + mainWindow._hack
                                            color: OurStyles.ControlStyles.theme.foregroundText
                                            opacity: 0.3
                                            font.family: OurStyles.ControlStyles.regularFont
                                            font.pixelSize: 16
                                        }
                                        Image {
                                            source: "qrc:///Images/Arrow.png"
                                        }
                                    }
                                }
                            }
                        }

                        // The lower tab area.
                        Item {
                            Layout.minimumHeight: 275
                            height: 275
                            visible: mainWindow._bottomPanelIsVisible

                            Rectangle {
                                anchors.fill: parent
                                color: OurStyles.ControlStyles.theme.backgroundPanel1
                                visible: lowerTabsLoader.status !== Loader.Ready
                                Rectangle {
                                    anchors { left: parent.left; right: parent.right; top: parent.top }
                                    height: 34
                                    color: OurStyles.ControlStyles.theme.tabHeaderBackground
                                    Loader {
                                        anchors { right: parent.right; top: parent.top; margins: 4 }
                                        sourceComponent: lowerAreaCorner
                                    }
                                }
                            }
                            Loader {
                                id: lowerTabsLoader
                                anchors.fill: parent
                                source: "LowerAreaTabs/LowerAreaTabsCollection.qml"
                                onLoaded: mainWindow._fillLowerArea(item)
                            }
                        }
                    }

                    OurControls.ButtonWhite {
                        Layout.fillHeight: true
                        Layout.preferredWidth: 32
                        minimumWidth: 32
                        leftPadding: 0
                        rightPadding: 0
                        visible: !mainWindow._rightBrowserIsVisible
                        onClicked: {
                            gl_main.settingsData.generalData.showRightBrowser();
                            mainWindow.saveGeneralSettings();
                        }
                        Image {
                            source: "qrc:///Images/ArrowThin.svg"
                            sourceSize { width: 16; height: 16 }
                            rotation: 180
                        }
                    }
                }

                OurControls.ButtonWhite {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 32
                    Layout.leftMargin: 14
                    Layout.rightMargin: 14
                    minimumHeight: 32
                    visible: !mainWindow._bottomPanelIsVisible
                    onClicked: {
                        gl_main.settingsData.generalData.showBottomPanel();
                        mainWindow.saveGeneralSettings();
                    }
                    Image {
                        source: "qrc:///Images/ArrowThin.svg"
                        sourceSize { width: 16; height: 16 }
                        rotation: 270
                    }
                }
                // The footer's own band, so that the logo covers neither the lower area's buttons nor
                // the button that shows the lower area again.
                Item {
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.max(14, footer.height + 8)

                    Row {
                        id: footer
                        anchors { right: parent.right; rightMargin: 20; bottom: parent.bottom; bottomMargin: 4 }
                        spacing: 6
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTr("Powered by") + mainWindow._hack
                            color: OurStyles.ControlStyles.theme.foregroundHeading
                            opacity: 0.5
                            font.family: OurStyles.ControlStyles.regularFont
                            font.pixelSize: 10
                        }
                        Image {
                            anchors.verticalCenter: parent.verticalCenter
                            source: OurStyles.ControlStyles.theme.vantorelFooterLogoPath
                        }
                    }
                }
            }
        }
    }
}
