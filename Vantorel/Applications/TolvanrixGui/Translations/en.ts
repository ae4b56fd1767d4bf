<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
    <context>
        <name>MainWindow</name>
        <message>
            <source>&amp;File</source>
            <translation>&amp;File</translation>
        </message>
        <message>
            <source>New Connection	Ctrl+T</source>
            <translation>New Connection	Ctrl+T</translation>
        </message>
        <message>
            <source>Settings</source>
            <translation>Settings</translation>
        </message>
        <message>
            <source>Exit</source>
            <translation>Exit</translation>
        </message>
        <message>
            <source>&amp;Language</source>
            <translation>&amp;Language</translation>
        </message>
        <message>
            <source>&amp;Help</source>
            <translation>&amp;Help</translation>
        </message>
        <message>
            <source>Check for updates...</source>
            <translation>Check for updates...</translation>
        </message>
        <message>
            <source>Report a bug...</source>
            <translation>Report a bug...</translation>
        </message>
        <message>
            <source>Vantorel help...</source>
            <translation>Vantorel help...</translation>
        </message>
        <message>
            <source>About Vantorel...</source>
            <translation>About Vantorel...</translation>
        </message>
        <message>
            <source>Click the &lt;b&gt;+&lt;/b&gt; to connect to a Vantorel</source>
            <translation>Click the &lt;b&gt;+&lt;/b&gt; to connect to a Vantorel</translation>
        </message>
        <message>
            <source>Transfers</source>
            <translation>Transfers</translation>
        </message>
        <message>
            <source>Successful Transfers</source>
            <translation>Successful Transfers</translation>
        </message>
        <message>
            <source>Failed Transfers</source>
            <translation>Failed Transfers</translation>
        </message>
        <message>
            <source>Watch Folders</source>
            <translation>Watch Folders</translation>
        </message>
        <message>
            <source>Vantorel Server Activity</source>
            <translation>Vantorel Server Activity</translation>
        </message>
        <message>
            <source>Information</source>
            <translation>Information</translation>
        </message>
        <message>
            <source>Powered by</source>
            <translation>Powered by</translation>
        </message>
    </context>
    <context>
        <name>AboutWindow</name>
        <message>
            <source>About Vantorel</source>
            <translation>About Vantorel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Version</source>
            <translation>Version</translation>
        </message>
        <message>
            <source>Made by Pemvara, 2017.</source>
            <translation>Made by Pemvara, 2017.</translation>
        </message>
    </context>
    <context>
        <name>MessageBoxWindow</name>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Yes</source>
            <translation>Yes</translation>
        </message>
        <message>
            <source>No</source>
            <translation>No</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Cancel</translation>
        </message>
    </context>
    <context>
        <name>Dial</name>
        <message>
            <source>Reconnecting...</source>
            <translation>Reconnecting...</translation>
        </message>
    </context>
    <context>
        <name>ConnectWindow</name>
        <message>
            <source>Connect</source>
            <translation>Connect</translation>
        </message>
    </context>
    <context>
        <name>QObject</name>
        <message>
            <source>Must specify at least one file or directory to transfer.</source>
            <translation>Must specify at least one file or directory to transfer.</translation>
        </message>
        <message>
            <source>The source file list should not be empty.</source>
            <translation>The source file list should not be empty.</translation>
        </message>
        <message>
            <source>At least one item in the list is not a relative path.</source>
            <translation>At least one item in the list is not a relative path.</translation>
        </message>
        <message>
            <source>Cannot locate mount point for transfer.</source>
            <translation>Cannot locate mount point for transfer.</translation>
        </message>
        <message>
            <source>The requested mount point is not available on the remote server.</source>
            <translation>The requested mount point is not available on the remote server.</translation>
        </message>
        <message>
            <source>The Vantorel Server is out of date, please update it.</source>
            <translation>The Vantorel Server is out of date, please update it.</translation>
        </message>
        <message>
            <source>Cannot get status, not currently connected to a Vantorel server.</source>
            <translation>Cannot get status, not currently connected to a Vantorel server.</translation>
        </message>
        <message>
            <source>Cannot create directory, the relative path must be specified.</source>
            <translation>Cannot create directory, the relative path must be specified.</translation>
        </message>
        <message>
            <source>Cannot remove files, the relative path must be specified.</source>
            <translation>Cannot remove files, the relative path must be specified.</translation>
        </message>
        <message>
            <source>From date must be specified.</source>
            <translation>From date must be specified.</translation>
        </message>
        <message>
            <source>To date must be specified.</source>
            <translation>To date must be specified.</translation>
        </message>
        <message>
            <source>Start date must be before the end date.</source>
            <translation>Start date must be before the end date.</translation>
        </message>
        <message>
            <source>Maximum UDP segment size must be in the range [1024, 9000].</source>
            <translation>Maximum UDP segment size must be in the range [1024, 9000].</translation>
        </message>
        <message>
            <source>The server does not support UDP transfers, please update the server software.</source>
            <translation>The server does not support UDP transfers, please update the server software.</translation>
        </message>
        <message>
            <source>Server-To-Server transfers are not currently implemented.</source>
            <translation>Server-To-Server transfers are not currently implemented.</translation>
        </message>
        <message>
            <source>Not expecting the local file system to be on the right (destination) side of the user interface.</source>
            <translation>Not expecting the local file system to be on the right (destination) side of the user interface.</translation>
        </message>
        <message>
            <source>Unable to transfer files.</source>
            <translation>Unable to transfer files.</translation>
        </message>
        <message>
            <source>Must specify the remote server host address.</source>
            <translation>Must specify the remote server host address.</translation>
        </message>
        <message>
            <source>Username must be specified.</source>
            <translation>Username must be specified.</translation>
        </message>
        <message>
            <source>Password must be specified.</source>
            <translation>Password must be specified.</translation>
        </message>
        <message>
            <source>The Vantorel server is running an old version of software that is no longer compatible.</source>
            <translation>The Vantorel server is running an old version of software that is no longer compatible.</translation>
        </message>
        <message>
            <source>Cannot save the updated list of shares to the remote server.</source>
            <translation>Cannot save the updated list of shares to the remote server.</translation>
        </message>
        <message>
            <source>Cannot save the updated list of users to the remote server.</source>
            <translation>Cannot save the updated list of users to the remote server.</translation>
        </message>
        <message>
            <source>Cannot establish a new bandwidth limit.</source>
            <translation>Cannot establish a new bandwidth limit.</translation>
        </message>
        <message>
            <source>Cannot determine the current bandwidth limit.</source>
            <translation>Cannot determine the current bandwidth limit.</translation>
        </message>
        <message>
            <source>Cannot add initial tab for the local computer.</source>
            <translation>Cannot add initial tab for the local computer.</translation>
        </message>
        <message>
            <source>Cannot transfer items.</source>
            <translation>Cannot transfer items.</translation>
        </message>
        <message>
            <source>Unable to remove or cancel transfer.</source>
            <translation>Unable to remove or cancel transfer.</translation>
        </message>
        <message>
            <source>Cannot activate tab.</source>
            <translation>Cannot activate tab.</translation>
        </message>
        <message>
            <source>Error closing tab.</source>
            <translation>Error closing tab.</translation>
        </message>
        <message>
            <source>Cannot reset password.</source>
            <translation>Cannot reset password.</translation>
        </message>
        <message>
            <source>Cannot add share.</source>
            <translation>Cannot add share.</translation>
        </message>
        <message>
            <source>Cannot select directory.</source>
            <translation>Cannot select directory.</translation>
        </message>
        <message>
            <source>Unable to rename item.</source>
            <translation>Unable to rename item.</translation>
        </message>
        <message>
            <source>Unable to delete item.</source>
            <translation>Unable to delete item.</translation>
        </message>
        <message>
            <source>Unable to create new folder.</source>
            <translation>Unable to create new folder.</translation>
        </message>
        <message>
            <source>Unable to refresh file listing.</source>
            <translation>Unable to refresh file listing.</translation>
        </message>
        <message>
            <source>Cannot connect to remote server.</source>
            <translation>Cannot connect to remote server.</translation>
        </message>
        <message>
            <source>Cannot save configuration to remote server.</source>
            <translation>Cannot save configuration to remote server.</translation>
        </message>
        <message>
            <source>Cannot get configuration from remote server.</source>
            <translation>Cannot get configuration from remote server.</translation>
        </message>
        <message>
            <source>Cannot get the transfer report from the remote server.</source>
            <translation>Cannot get the transfer report from the remote server.</translation>
        </message>
        <message>
            <source>Cannot request new watch folder data.</source>
            <translation>Cannot request new watch folder data.</translation>
        </message>
        <message>
            <source>Unknown error</source>
            <translation>Unknown error</translation>
        </message>
        <message>
            <source>Unlimited</source>
            <translation>Unlimited</translation>
        </message>
    </context>
    <context>
        <name>Vantorel::Applications::TolvanrixGui::ViewModels::MainViewModel</name>
        <message>
            <source>Unable to load main window.</source>
            <translation>Unable to load main window.</translation>
        </message>
        <message>
            <source>Cannot determine suggested name for a new transfer.</source>
            <translation>Cannot determine suggested name for a new transfer.</translation>
        </message>
        <message>
            <source>Cannot submit file/folder items for transfer.</source>
            <translation>Cannot submit file/folder items for transfer.</translation>
        </message>
        <message>
            <source>New File Tab Activation Notification failed.</source>
            <translation>New File Tab Activation Notification failed.</translation>
        </message>
        <message>
            <source>Attempt to notify the removal of an existing file browser tab failed.</source>
            <translation>Attempt to notify the removal of an existing file browser tab failed.</translation>
        </message>
        <message>
            <source>Cannot remove or cancel transfer.</source>
            <translation>Cannot remove or cancel transfer.</translation>
        </message>
        <message>
            <source>Cannot add new Watch Folder.</source>
            <translation>Cannot add new Watch Folder.</translation>
        </message>
        <message>
            <source>Cannot request new transfer rate.</source>
            <translation>Cannot request new transfer rate.</translation>
        </message>
        <message>
            <source>Cannot set new transfer rate.</source>
            <translation>Cannot set new transfer rate.</translation>
        </message>
        <message>
            <source>Cannot get version string.</source>
            <translation>Cannot get version string.</translation>
        </message>
        <message>
            <source>Cannot get version for web string.</source>
            <translation>Cannot get version for web string.</translation>
        </message>
        <message>
            <source>Cannot determine if we can start a new upload.</source>
            <translation>Cannot determine if we can start a new upload.</translation>
        </message>
        <message>
            <source>Cannot determine if we can start a new download.</source>
            <translation>Cannot determine if we can start a new download.</translation>
        </message>
    </context>
</TS>
