<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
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
        <name>ActivityTab</name>
        <message>
            <source>Username</source>
            <translation>Username</translation>
        </message>
        <message>
            <source>Connected</source>
            <translation>Connected</translation>
        </message>
        <message>
            <source>Source</source>
            <translation>Source</translation>
        </message>
        <message>
            <source>Destination</source>
            <translation>Destination</translation>
        </message>
        <message>
            <source>Job Name</source>
            <translation>Job Name</translation>
        </message>
        <message>
            <source>Direction</source>
            <translation>Direction</translation>
        </message>
        <message>
            <source>Status</source>
            <translation>Status</translation>
        </message>
        <message>
            <source>Speed</source>
            <translation>Speed</translation>
        </message>
        <message>
            <source>Transferred</source>
            <translation>Transferred</translation>
        </message>
        <message>
            <source>Progress</source>
            <translation>Progress</translation>
        </message>
    </context>
    <context>
        <name>AddShareWindow</name>
        <message>
            <source>Add share</source>
            <translation>Add share</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Share</source>
            <translation>Share</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Name</translation>
        </message>
    </context>
    <context>
        <name>AdvancedTab</name>
        <message>
            <source>Protocol preference</source>
            <translation>Protocol preference</translation>
        </message>
        <message>
            <source>None</source>
            <translation>None</translation>
        </message>
    </context>
    <context>
        <name>Browser</name>
        <message>
            <source>Warning</source>
            <translation>Warning</translation>
        </message>
        <message>
            <source>Are you sure you want to delete the selected file/folder(s)?</source>
            <translation>Are you sure you want to delete the selected file/folder(s)?</translation>
        </message>
        <message>
            <source>Rename</source>
            <translation>Rename</translation>
        </message>
        <message>
            <source>New Folder</source>
            <translation>New Folder</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Name</translation>
        </message>
        <message>
            <source>Date modified</source>
            <translation>Date modified</translation>
        </message>
        <message>
            <source>Size</source>
            <translation>Size</translation>
        </message>
        <message>
            <source>Delete</source>
            <translation>Delete</translation>
        </message>
    </context>
    <context>
        <name>BrowserServerBar</name>
        <message>
            <source>Upload Limit</source>
            <translation>Upload Limit</translation>
        </message>
        <message>
            <source>Download Limit</source>
            <translation>Download Limit</translation>
        </message>
        <message>
            <source>Transfer Report</source>
            <translation>Transfer Report</translation>
        </message>
        <message>
            <source>Configure</source>
            <translation>Configure</translation>
        </message>
    </context>
    <context>
        <name>BrowserTabsCollection</name>
        <message>
            <source>(Simulated I/O)</source>
            <translation>(Simulated I/O)</translation>
        </message>
    </context>
    <context>
        <name>CenterPanelButtons</name>
        <message>
            <source>Watch Folder</source>
            <translation>Watch Folder</translation>
        </message>
        <message>
            <source>Basic Mode</source>
            <translation>Basic Mode</translation>
        </message>
    </context>
    <context>
        <name>ConfigurationWindow</name>
        <message>
            <source>Server Configuration</source>
            <translation>Server Configuration</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Apply</source>
            <translation>Apply</translation>
        </message>
        <message>
            <source>Shares</source>
            <translation>Shares</translation>
        </message>
        <message>
            <source>Users</source>
            <translation>Users</translation>
        </message>
        <message>
            <source>Advanced</source>
            <translation>Advanced</translation>
        </message>
    </context>
    <context>
        <name>ConnectWindow</name>
        <message>
            <source>Connect</source>
            <translation>Connect</translation>
        </message>
        <message>
            <source>New Connection</source>
            <translation>New Connection</translation>
        </message>
        <message>
            <source>Manage Bookmarks...</source>
            <translation>Manage Bookmarks...</translation>
        </message>
        <message>
            <source>Show Advanced Options</source>
            <translation>Show Advanced Options</translation>
        </message>
        <message>
            <source>Hide Advanced Options</source>
            <translation>Hide Advanced Options</translation>
        </message>
        <message>
            <source>Bookmark</source>
            <translation>Bookmark</translation>
        </message>
        <message>
            <source>Server</source>
            <translation>Server</translation>
        </message>
        <message>
            <source>Username</source>
            <translation>Username</translation>
        </message>
        <message>
            <source>Password</source>
            <translation>Password</translation>
        </message>
        <message>
            <source>Add to bookmarks</source>
            <translation>Add to bookmarks</translation>
        </message>
        <message>
            <source>Connection</source>
            <translation>Connection</translation>
        </message>
        <message>
            <source>UDP</source>
            <translation>UDP</translation>
        </message>
        <message>
            <source>TCP</source>
            <translation>TCP</translation>
        </message>
        <message>
            <source>Simulated I/O</source>
            <translation>Simulated I/O</translation>
        </message>
        <message>
            <source>Enabled</source>
            <translation>Enabled</translation>
        </message>
        <message>
            <source>Buffer Size</source>
            <translation>Buffer Size</translation>
        </message>
        <message>
            <source>Simulated I/O mode is currently selected, no files will be transferred.</source>
            <translation>Simulated I/O mode is currently selected, no files will be transferred.</translation>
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
        <name>FailedTransfersTab</name>
        <message>
            <source>Job Name</source>
            <translation>Job Name</translation>
        </message>
        <message>
            <source>Source</source>
            <translation>Source</translation>
        </message>
        <message>
            <source>Destination</source>
            <translation>Destination</translation>
        </message>
        <message>
            <source>Size</source>
            <translation>Size</translation>
        </message>
        <message>
            <source>Started</source>
            <translation>Started</translation>
        </message>
        <message>
            <source>Message</source>
            <translation>Message</translation>
        </message>
        <message>
            <source>Clear History</source>
            <translation>Clear History</translation>
        </message>
    </context>
    <context>
        <name>FileOrFolderNameWindow</name>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Name</translation>
        </message>
    </context>
    <context>
        <name>FiltersWindow</name>
        <message>
            <source>Filters</source>
            <translation>Filters</translation>
        </message>
        <message>
            <source>Edit</source>
            <translation>Edit</translation>
        </message>
        <message>
            <source>Edit Filter</source>
            <translation>Edit Filter</translation>
        </message>
        <message>
            <source>New Filter</source>
            <translation>New Filter</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Name</translation>
        </message>
    </context>
    <context>
        <name>FolderBrowserWindow</name>
        <message>
            <source>Browse Folder</source>
            <translation>Browse Folder</translation>
        </message>
        <message>
            <source>Select</source>
            <translation>Select</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Cancel</translation>
        </message>
    </context>
    <context>
        <name>LimitWindow</name>
        <message>
            <source>Transfer Limit</source>
            <translation>Transfer Limit</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Limit Transfer</source>
            <translation>Limit Transfer</translation>
        </message>
        <message>
            <source>Limit To</source>
            <translation>Limit To</translation>
        </message>
    </context>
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
            <source>Cancel Server Requests</source>
            <translation>Cancel Server Requests</translation>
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
        <name>NewFilterWindow</name>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Name</translation>
        </message>
        <message>
            <source>Description</source>
            <translation>Description</translation>
        </message>
        <message>
            <source>Match all rules</source>
            <translation>Match all rules</translation>
        </message>
        <message>
            <source>Match any rules</source>
            <translation>Match any rules</translation>
        </message>
        <message>
            <source>Exclude files where</source>
            <translation>Exclude files where</translation>
        </message>
        <message>
            <source>Add rule</source>
            <translation>Add rule</translation>
        </message>
        <message>
            <source>Path</source>
            <translation>Path</translation>
        </message>
        <message>
            <source>Directory</source>
            <translation>Directory</translation>
        </message>
        <message>
            <source>Filename</source>
            <translation>Filename</translation>
        </message>
        <message>
            <source>Extension</source>
            <translation>Extension</translation>
        </message>
        <message>
            <source>Matches</source>
            <translation>Matches</translation>
        </message>
        <message>
            <source>Does not match</source>
            <translation>Does not match</translation>
        </message>
        <message>
            <source>Contains</source>
            <translation>Contains</translation>
        </message>
        <message>
            <source>Does not contain</source>
            <translation>Does not contain</translation>
        </message>
    </context>
    <context>
        <name>NewNotificationWindow</name>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Name</translation>
        </message>
        <message>
            <source>Custom Message</source>
            <translation>Custom Message</translation>
        </message>
        <message>
            <source>Allow HTML tags</source>
            <translation>Allow HTML tags</translation>
        </message>
        <message>
            <source>Include Download Link</source>
            <translation>Include Download Link</translation>
        </message>
        <message>
            <source>When a transfer completes, email</source>
            <translation>When a transfer completes, email</translation>
        </message>
        <message>
            <source>If a transfer fails, email</source>
            <translation>If a transfer fails, email</translation>
        </message>
        <message>
            <source>Separate multiple email addresses with a comma</source>
            <translation>Separate multiple email addresses with a comma</translation>
        </message>
    </context>
    <context>
        <name>NewUserWindow</name>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Username</source>
            <translation>Username</translation>
        </message>
        <message>
            <source>Password</source>
            <translation>Password</translation>
        </message>
        <message>
            <source>Verify password</source>
            <translation>Verify password</translation>
        </message>
    </context>
    <context>
        <name>NotificationsWindow</name>
        <message>
            <source>Notifications</source>
            <translation>Notifications</translation>
        </message>
        <message>
            <source>Edit</source>
            <translation>Edit</translation>
        </message>
        <message>
            <source>Edit Notification</source>
            <translation>Edit Notification</translation>
        </message>
        <message>
            <source>New Notification</source>
            <translation>New Notification</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Name</translation>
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
        <message>
            <source>Unknown</source>
            <translation>Unknown</translation>
        </message>
        <message>
            <source>Login</source>
            <translation>Login</translation>
        </message>
        <message>
            <source>Login error</source>
            <translation>Login error</translation>
        </message>
        <message>
            <source>Logout</source>
            <translation>Logout</translation>
        </message>
        <message>
            <source>Upload</source>
            <translation>Upload</translation>
        </message>
        <message>
            <source>Download</source>
            <translation>Download</translation>
        </message>
        <message>
            <source>Create</source>
            <translation>Create</translation>
        </message>
        <message>
            <source>Rename</source>
            <translation>Rename</translation>
        </message>
        <message>
            <source>Delete</source>
            <translation>Delete</translation>
        </message>
        <message>
            <source>The server did not accept the user name and password.</source>
            <translation>The server did not accept the user name and password.</translation>
        </message>
        <message>
            <source>The server cannot check the login now. Try again later.</source>
            <translation>The server cannot check the login now. Try again later.</translation>
        </message>
        <message>
            <source>The certificate of server %1 has changed since the first connection (SHA-256 %2, expected %3). Someone may be intercepting the connection. If the server's certificate was rightly replaced, remove the line for %4 from %5 and connect again.</source>
            <translation>The certificate of server %1 has changed since the first connection (SHA-256 %2, expected %3). Someone may be intercepting the connection. If the server's certificate was rightly replaced, remove the line for %4 from %5 and connect again.</translation>
        </message>
        <message>
            <source>User %1 already has as many sessions as the server allows for one user (%2). Close one of them and try again.</source>
            <translation>User %1 already has as many sessions as the server allows for one user (%2). Close one of them and try again.</translation>
        </message>
        <message>
            <source>The server already has as many sessions as it allows (%1). Try again later.</source>
            <translation>The server already has as many sessions as it allows (%1). Try again later.</translation>
        </message>
        <message>
            <source>The server already has as many sessions as it allows ordinary accounts (%1).</source>
            <translation>The server already has as many sessions as it allows ordinary accounts (%1).</translation>
        </message>
        <message>
            <source>The server already has as many sessions as it allows ordinary accounts on its own machine (%1).</source>
            <translation>The server already has as many sessions as it allows ordinary accounts on its own machine (%1).</translation>
        </message>
        <message>
            <source>The server already has as many sessions as it allows from another machine (%1).</source>
            <translation>The server already has as many sessions as it allows from another machine (%1).</translation>
        </message>
        <message>
            <source>The other sessions (%1) are kept for administrators.</source>
            <translation>The other sessions (%1) are kept for administrators.</translation>
        </message>
        <message>
            <source>The other sessions (%1) are kept for the server's own machine.</source>
            <translation>The other sessions (%1) are kept for the server's own machine.</translation>
        </message>
        <message>
            <source>The other sessions (%1) are kept for administrators and for the server's own machine.</source>
            <translation>The other sessions (%1) are kept for administrators and for the server's own machine.</translation>
        </message>
        <message>
            <source>Try again later.</source>
            <translation>Try again later.</translation>
        </message>
        <message>
            <source>No Vantorel server is listening at %1, port %2.</source>
            <translation>No Vantorel server is listening at %1, port %2.</translation>
        </message>
        <message>
            <source>Two of the items to upload would arrive at the same path, %1. Upload them separately or rename one of them.</source>
            <translation>Two of the items to upload would arrive at the same path, %1. Upload them separately or rename one of them.</translation>
        </message>
        <message>
            <source>The watch folders have stopped. The program's log says why.</source>
            <translation>The watch folders have stopped. The program's log says why.</translation>
        </message>
        <message>
            <source>The new password is set, but the program could not note that the welcome is done: %1</source>
            <translation>The new password is set, but the program could not note that the welcome is done: %1</translation>
        </message>
        <message>
            <source>The program could not note that the welcome is done, so it comes again at the next start: %1</source>
            <translation>The program could not note that the welcome is done, so it comes again at the next start: %1</translation>
        </message>
        <message>
            <source>The share &quot;%1&quot; was not added: %2</source>
            <translation>The share &quot;%1&quot; was not added: %2</translation>
        </message>
        <message>
            <source>The server answered: %1</source>
            <translation>The server answered: %1</translation>
        </message>
        <message>
            <source>The program listening at %1 is not this computer's Vantorel server: its certificate is not the one in %2. The password was not sent to it.</source>
            <translation>The program listening at %1 is not this computer's Vantorel server: its certificate is not the one in %2. The password was not sent to it.</translation>
        </message>
        <message>
            <source>The program listening at %1 could not be checked against the certificate of this computer's Vantorel server, %2: %3. The password was not sent to it.</source>
            <translation>The program listening at %1 could not be checked against the certificate of this computer's Vantorel server, %2: %3. The password was not sent to it.</translation>
        </message>
    </context>
    <context>
        <name>ResetPasswordWindow</name>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>New password</source>
            <translation>New password</translation>
        </message>
        <message>
            <source>Verify password</source>
            <translation>Verify password</translation>
        </message>
    </context>
    <context>
        <name>SettingsBookmarksTab</name>
        <message>
            <source>Warning</source>
            <translation>Warning</translation>
        </message>
        <message>
            <source>Do you want to delete this bookmark?</source>
            <translation>Do you want to delete this bookmark?</translation>
        </message>
        <message>
            <source>Server</source>
            <translation>Server</translation>
        </message>
        <message>
            <source>Username</source>
            <translation>Username</translation>
        </message>
    </context>
    <context>
        <name>SettingsGeneralTab</name>
        <message>
            <source>Do not prompt for a job name</source>
            <translation>Do not prompt for a job name</translation>
        </message>
        <message>
            <source>Dark theme</source>
            <translation>Dark theme</translation>
        </message>
        <message>
            <source>Show left file browser</source>
            <translation>Show left file browser</translation>
        </message>
        <message>
            <source>Show right file browser</source>
            <translation>Show right file browser</translation>
        </message>
        <message>
            <source>Show both file browsers</source>
            <translation>Show both file browsers</translation>
        </message>
        <message>
            <source>Show lower panel area</source>
            <translation>Show lower panel area</translation>
        </message>
    </context>
    <context>
        <name>SettingsWindow</name>
        <message>
            <source>Settings</source>
            <translation>Settings</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Apply</source>
            <translation>Apply</translation>
        </message>
        <message>
            <source>General</source>
            <translation>General</translation>
        </message>
        <message>
            <source>Bookmarks</source>
            <translation>Bookmarks</translation>
        </message>
    </context>
    <context>
        <name>SharesTab</name>
        <message>
            <source>Add Share</source>
            <translation>Add Share</translation>
        </message>
        <message>
            <source>Edit Share</source>
            <translation>Edit Share</translation>
        </message>
        <message>
            <source>Error</source>
            <translation>Error</translation>
        </message>
        <message>
            <source>Cannot remove share, the following user(s) are currently locked to it:</source>
            <translation>Cannot remove share, the following user(s) are currently locked to it:</translation>
        </message>
        <message>
            <source>Warning</source>
            <translation>Warning</translation>
        </message>
        <message>
            <source>Are you sure you want to remove the selected share?</source>
            <translation>Are you sure you want to remove the selected share?</translation>
        </message>
        <message>
            <source>Shares</source>
            <translation>Shares</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Name</translation>
        </message>
        <message>
            <source>Path</source>
            <translation>Path</translation>
        </message>
        <message>
            <source>Add...</source>
            <translation>Add...</translation>
        </message>
        <message>
            <source>Edit</source>
            <translation>Edit</translation>
        </message>
    </context>
    <context>
        <name>SimpleTransferButtons</name>
        <message>
            <source>Download</source>
            <translation>Download</translation>
        </message>
        <message>
            <source>Upload</source>
            <translation>Upload</translation>
        </message>
        <message>
            <source>Advanced Mode</source>
            <translation>Advanced Mode</translation>
        </message>
    </context>
    <context>
        <name>SuccessfulTransfersTab</name>
        <message>
            <source>Job Name</source>
            <translation>Job Name</translation>
        </message>
        <message>
            <source>Source</source>
            <translation>Source</translation>
        </message>
        <message>
            <source>Destination</source>
            <translation>Destination</translation>
        </message>
        <message>
            <source>Size</source>
            <translation>Size</translation>
        </message>
        <message>
            <source>Started</source>
            <translation>Started</translation>
        </message>
        <message>
            <source>Finished</source>
            <translation>Finished</translation>
        </message>
        <message>
            <source>Average Speed</source>
            <translation>Average Speed</translation>
        </message>
        <message>
            <source>Clear History</source>
            <translation>Clear History</translation>
        </message>
    </context>
    <context>
        <name>TransferReportWindow</name>
        <message>
            <source>Transfer Report</source>
            <translation>Transfer Report</translation>
        </message>
        <message>
            <source>Close</source>
            <translation>Close</translation>
        </message>
        <message>
            <source>Period</source>
            <translation>Period</translation>
        </message>
        <message>
            <source>From</source>
            <translation>From</translation>
        </message>
        <message>
            <source>To</source>
            <translation>To</translation>
        </message>
        <message>
            <source>Users</source>
            <translation>Users</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Name</translation>
        </message>
        <message>
            <source>Start</source>
            <translation>Start</translation>
        </message>
        <message>
            <source>Action</source>
            <translation>Action</translation>
        </message>
        <message>
            <source>User</source>
            <translation>User</translation>
        </message>
        <message>
            <source>Host</source>
            <translation>Host</translation>
        </message>
        <message>
            <source>Transfer Started</source>
            <translation>Transfer Started</translation>
        </message>
        <message>
            <source>Duration</source>
            <translation>Duration</translation>
        </message>
        <message>
            <source>Size</source>
            <translation>Size</translation>
        </message>
        <message>
            <source>Export...</source>
            <translation>Export...</translation>
        </message>
    </context>
    <context>
        <name>TransferSettingsWindow</name>
        <message>
            <source>Job Name</source>
            <translation>Job Name</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Source</source>
            <translation>Source</translation>
        </message>
        <message>
            <source>Destination</source>
            <translation>Destination</translation>
        </message>
        <message>
            <source>Do not prompt for a job name again</source>
            <translation>Do not prompt for a job name again</translation>
        </message>
    </context>
    <context>
        <name>TransfersTab</name>
        <message>
            <source>Warning</source>
            <translation>Warning</translation>
        </message>
        <message>
            <source>Are you sure you want to cancel this transfer?</source>
            <translation>Are you sure you want to cancel this transfer?</translation>
        </message>
        <message>
            <source>Are you sure you want to remove this transfer?</source>
            <translation>Are you sure you want to remove this transfer?</translation>
        </message>
        <message>
            <source>Status</source>
            <translation>Status</translation>
        </message>
        <message>
            <source>Job Name</source>
            <translation>Job Name</translation>
        </message>
        <message>
            <source>Source</source>
            <translation>Source</translation>
        </message>
        <message>
            <source>Destination</source>
            <translation>Destination</translation>
        </message>
        <message>
            <source>Added</source>
            <translation>Added</translation>
        </message>
    </context>
    <context>
        <name>TransfersTabDialContainer</name>
        <message>
            <source>Warning</source>
            <translation>Warning</translation>
        </message>
        <message>
            <source>Are you sure you want to stop this transfer?</source>
            <translation>Are you sure you want to stop this transfer?</translation>
        </message>
        <message>
            <source>Source</source>
            <translation>Source</translation>
        </message>
        <message>
            <source>Destination</source>
            <translation>Destination</translation>
        </message>
        <message>
            <source>Edit</source>
            <translation>Edit</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Cancel</translation>
        </message>
    </context>
    <context>
        <name>UsersTab</name>
        <message>
            <source>New User</source>
            <translation>New User</translation>
        </message>
        <message>
            <source>Duplicate User</source>
            <translation>Duplicate User</translation>
        </message>
        <message>
            <source>Error</source>
            <translation>Error</translation>
        </message>
        <message>
            <source>Cannot remove the last administrative user account.</source>
            <translation>Cannot remove the last administrative user account.</translation>
        </message>
        <message>
            <source>Warning</source>
            <translation>Warning</translation>
        </message>
        <message>
            <source>Are you sure you want to remove the selected user?</source>
            <translation>Are you sure you want to remove the selected user?</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Name</translation>
        </message>
        <message>
            <source>Duplicate</source>
            <translation>Duplicate</translation>
        </message>
        <message>
            <source>Allow user to administer this server</source>
            <translation>Allow user to administer this server</translation>
        </message>
        <message>
            <source>Lock user to share</source>
            <translation>Lock user to share</translation>
        </message>
        <message>
            <source>Read only access</source>
            <translation>Read only access</translation>
        </message>
        <message>
            <source>Limit upload speed</source>
            <translation>Limit upload speed</translation>
        </message>
        <message>
            <source>Unlimited</source>
            <translation>Unlimited</translation>
        </message>
        <message>
            <source>Limit download speed</source>
            <translation>Limit download speed</translation>
        </message>
        <message>
            <source>Account expiry</source>
            <translation>Account expiry</translation>
        </message>
        <message>
            <source>Disable account</source>
            <translation>Disable account</translation>
        </message>
        <message>
            <source>Reset Password</source>
            <translation>Reset Password</translation>
        </message>
    </context>
    <context>
        <name>Vantorel::Applications::TolvanrixGui::ViewModels::Connect::ConnectViewModel</name>
        <message>
            <source>Could not connect.</source>
            <translation>Could not connect.</translation>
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
            <source>Cannot cancel the server requests in progress.</source>
            <translation>Cannot cancel the server requests in progress.</translation>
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
    <context>
        <name>Vantorel::Applications::TolvanrixGui::ViewModels::Session::FileBrowser::FileBrowserViewModel</name>
        <message>
            <source> of </source>
            <translation> of </translation>
        </message>
        <message>
            <source>Cannot display files for mount point.</source>
            <translation>Cannot display files for mount point.</translation>
        </message>
        <message>
            <source>Cannot select directory.</source>
            <translation>Cannot select directory.</translation>
        </message>
        <message>
            <source>Cannot rename file or folder.</source>
            <translation>Cannot rename file or folder.</translation>
        </message>
        <message>
            <source>Cannot create new folder.</source>
            <translation>Cannot create new folder.</translation>
        </message>
        <message>
            <source>Cannot delete selected file/folders.</source>
            <translation>Cannot delete selected file/folders.</translation>
        </message>
    </context>
    <context>
        <name>Vantorel::Applications::TolvanrixGui::ViewModels::Session::TransferReport::TransferReportItemsViewModel</name>
        <message>
            <source>day(s)</source>
            <translation>day(s)</translation>
        </message>
    </context>
    <context>
        <name>Vantorel::Applications::TolvanrixGui::ViewModels::Session::TransferReport::TransferReportUsersViewModel</name>
        <message>
            <source>All Users</source>
            <translation>All Users</translation>
        </message>
    </context>
    <context>
        <name>Vantorel::Applications::TolvanrixGui::ViewModels::Session::Transfers::TransfersViewModel</name>
        <message>
            <source>Finalizing...</source>
            <translation>Finalizing...</translation>
        </message>
        <message>
            <source>Bandwidth: </source>
            <translation>Bandwidth: </translation>
        </message>
        <message>
            <source>Copying </source>
            <translation>Copying </translation>
        </message>
        <message>
            <source> of </source>
            <translation> of </translation>
        </message>
    </context>
    <context>
        <name>Vantorel::Applications::TolvanrixGui::ViewModels::Session::Welcome::WelcomeViewModel</name>
        <message>
            <source>A share name cannot be only blanks.</source>
            <translation>A share name cannot be only blanks.</translation>
        </message>
        <message>
            <source>A share name cannot hold &quot;/&quot; or &quot;\&quot;, nor be &quot;.&quot; or &quot;..&quot;.</source>
            <translation>A share name cannot hold &quot;/&quot; or &quot;\&quot;, nor be &quot;.&quot; or &quot;..&quot;.</translation>
        </message>
        <message>
            <source>The folder must be a full path, beginning with &quot;/&quot;.</source>
            <translation>The folder must be a full path, beginning with &quot;/&quot;.</translation>
        </message>
        <message>
            <source>The folder cannot hold a NUL character.</source>
            <translation>The folder cannot hold a NUL character.</translation>
        </message>
        <message>
            <source>Another share already has this name.</source>
            <translation>Another share already has this name.</translation>
        </message>
    </context>
    <context>
        <name>WatchFolderSetupWindow</name>
        <message>
            <source>Watch Folder Setup</source>
            <translation>Watch Folder Setup</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Watch Folder Name</source>
            <translation>Watch Folder Name</translation>
        </message>
        <message>
            <source>Source</source>
            <translation>Source</translation>
        </message>
        <message>
            <source>Destination</source>
            <translation>Destination</translation>
        </message>
        <message>
            <source>Copy directories recursively</source>
            <translation>Copy directories recursively</translation>
        </message>
    </context>
    <context>
        <name>WatchFoldersTab</name>
        <message>
            <source>Warning</source>
            <translation>Warning</translation>
        </message>
        <message>
            <source>Are you sure you want to delete this Watch Folder?</source>
            <translation>Are you sure you want to delete this Watch Folder?</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Name</translation>
        </message>
        <message>
            <source>Source</source>
            <translation>Source</translation>
        </message>
        <message>
            <source>Destination</source>
            <translation>Destination</translation>
        </message>
        <message>
            <source>Added</source>
            <translation>Added</translation>
        </message>
        <message>
            <source>Recursive</source>
            <translation>Recursive</translation>
        </message>
        <message>
            <source>Connection</source>
            <translation>Connection</translation>
        </message>
    </context>
    <context>
        <name>WelcomeWindow</name>
        <message>
            <source>Welcome</source>
            <translation>Welcome</translation>
        </message>
        <message>
            <source>Getting Started</source>
            <translation>Getting Started</translation>
        </message>
        <message>
            <source>First up, enter a password for the ‘Admin’ user account.</source>
            <translation>First up, enter a password for the ‘Admin’ user account.</translation>
        </message>
        <message>
            <source>Password</source>
            <translation>Password</translation>
        </message>
        <message>
            <source>Confirm Password</source>
            <translation>Confirm Password</translation>
        </message>
        <message>
            <source>Quit</source>
            <translation>Quit</translation>
        </message>
        <message>
            <source>Next</source>
            <translation>Next</translation>
        </message>
        <message>
            <source>Share a folder</source>
            <translation>Share a folder</translation>
        </message>
        <message>
            <source>If you want other Vantorel users to have access to files on this computer, select a folder to share and give it a name.</source>
            <translation>If you want other Vantorel users to have access to files on this computer, select a folder to share and give it a name.</translation>
        </message>
        <message>
            <source>Share</source>
            <translation>Share</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Name</translation>
        </message>
        <message>
            <source>You can add more shares or remove them at any time by clicking &lt;b&gt;Configure&lt;/b&gt; in the </source>
            <translation>You can add more shares or remove them at any time by clicking &lt;b&gt;Configure&lt;/b&gt; in the </translation>
        </message>
        <message>
            <source> tab.</source>
            <translation> tab.</translation>
        </message>
        <message>
            <source>Skip</source>
            <translation>Skip</translation>
        </message>
        <message>
            <source>All Done!</source>
            <translation>All Done!</translation>
        </message>
        <message>
            <source>You can now connect to other Vantorels with the plus button in the top right corner of the main window.</source>
            <translation>You can now connect to other Vantorels with the plus button in the top right corner of the main window.</translation>
        </message>
        <message>
            <source>If your system is running a firewall, you will need to add exceptions for ports TCP &lt;b&gt;30303-30304&lt;/b&gt; and UDP &lt;b&gt;5001-5009&lt;/b&gt;.</source>
            <translation>If your system is running a firewall, you will need to add exceptions for ports TCP &lt;b&gt;30303-30304&lt;/b&gt; and UDP &lt;b&gt;5001-5009&lt;/b&gt;.</translation>
        </message>
        <message>
            <source>You can configure users and shares by clicking &lt;b&gt;Configure&lt;/b&gt; in the </source>
            <translation>You can configure users and shares by clicking &lt;b&gt;Configure&lt;/b&gt; in the </translation>
        </message>
        <message>
            <source> tab, or for more information see &lt;b&gt;Vantorel Help&lt;/b&gt; in the &lt;b&gt;Help&lt;/b&gt; menu.</source>
            <translation> tab, or for more information see &lt;b&gt;Vantorel Help&lt;/b&gt; in the &lt;b&gt;Help&lt;/b&gt; menu.</translation>
        </message>
        <message>
            <source>Close</source>
            <translation>Close</translation>
        </message>
        <message>
            <source>A password cannot contain blanks.</source>
            <translation>A password cannot contain blanks.</translation>
        </message>
    </context>
</TS>
