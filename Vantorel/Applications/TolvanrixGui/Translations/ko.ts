<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR">
    <context>
        <name>AboutWindow</name>
        <message>
            <source>About Vantorel</source>
            <translation>Vantorel 정보</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>확인</translation>
        </message>
        <message>
            <source>Version</source>
            <translation>버전</translation>
        </message>
        <message>
            <source>Made by Pemvara, 2017.</source>
            <translation>Pemvara 제작, 2017.</translation>
        </message>
    </context>
    <context>
        <name>ActivityTab</name>
        <message>
            <source>Username</source>
            <translation>사용자 이름</translation>
        </message>
        <message>
            <source>Connected</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Source</source>
            <translation>원본</translation>
        </message>
        <message>
            <source>Destination</source>
            <translation>대상</translation>
        </message>
        <message>
            <source>Job Name</source>
            <translation>작업 이름</translation>
        </message>
        <message>
            <source>Direction</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Status</source>
            <translation>상태</translation>
        </message>
        <message>
            <source>Speed</source>
            <translation>속도</translation>
        </message>
        <message>
            <source>Transferred</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Progress</source>
            <translation>진행률</translation>
        </message>
    </context>
    <context>
        <name>AddShareWindow</name>
        <message>
            <source>Add share</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>OK</source>
            <translation>확인</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>취소</translation>
        </message>
        <message>
            <source>Share</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Name</source>
            <translation>이름</translation>
        </message>
    </context>
    <context>
        <name>AdvancedTab</name>
        <message>
            <source>Protocol preference</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>None</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>Browser</name>
        <message>
            <source>Warning</source>
            <translation>경고</translation>
        </message>
        <message>
            <source>Are you sure you want to delete the selected file/folder(s)?</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Rename</source>
            <translation>이름 바꾸기</translation>
        </message>
        <message>
            <source>New Folder</source>
            <translation>새 폴더</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>이름</translation>
        </message>
        <message>
            <source>Date modified</source>
            <translation>수정한 날짜</translation>
        </message>
        <message>
            <source>Size</source>
            <translation>크기</translation>
        </message>
        <message>
            <source>Delete</source>
            <translation>삭제</translation>
        </message>
    </context>
    <context>
        <name>BrowserServerBar</name>
        <message>
            <source>Upload Limit</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Download Limit</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Transfer Report</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Configure</source>
            <translation>구성</translation>
        </message>
    </context>
    <context>
        <name>BrowserTabsCollection</name>
        <message>
            <source>(Simulated I/O)</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>CenterPanelButtons</name>
        <message>
            <source>Watch Folder</source>
            <translation>감시 폴더</translation>
        </message>
        <message>
            <source>Basic Mode</source>
            <translation>기본 모드</translation>
        </message>
    </context>
    <context>
        <name>ConfigurationWindow</name>
        <message>
            <source>Server Configuration</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>OK</source>
            <translation>확인</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>취소</translation>
        </message>
        <message>
            <source>Apply</source>
            <translation>적용</translation>
        </message>
        <message>
            <source>Shares</source>
            <translation>공유</translation>
        </message>
        <message>
            <source>Users</source>
            <translation>사용자</translation>
        </message>
        <message>
            <source>Advanced</source>
            <translation>고급</translation>
        </message>
    </context>
    <context>
        <name>ConnectWindow</name>
        <message>
            <source>Connect</source>
            <translation>연결</translation>
        </message>
        <message>
            <source>New Connection</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Manage Bookmarks...</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Show Advanced Options</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Hide Advanced Options</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Bookmark</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Server</source>
            <translation>서버</translation>
        </message>
        <message>
            <source>Username</source>
            <translation>사용자 이름</translation>
        </message>
        <message>
            <source>Password</source>
            <translation>암호</translation>
        </message>
        <message>
            <source>Add to bookmarks</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Connection</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>UDP</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>TCP</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Simulated I/O</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Enabled</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Buffer Size</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Simulated I/O mode is currently selected, no files will be transferred.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cancel</source>
            <translation>취소</translation>
        </message>
    </context>
    <context>
        <name>Dial</name>
        <message>
            <source>Reconnecting...</source>
            <translation>다시 연결하는 중...</translation>
        </message>
    </context>
    <context>
        <name>FailedTransfersTab</name>
        <message>
            <source>Job Name</source>
            <translation>작업 이름</translation>
        </message>
        <message>
            <source>Source</source>
            <translation>원본</translation>
        </message>
        <message>
            <source>Destination</source>
            <translation>대상</translation>
        </message>
        <message>
            <source>Size</source>
            <translation>크기</translation>
        </message>
        <message>
            <source>Started</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Message</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Clear History</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>FileOrFolderNameWindow</name>
        <message>
            <source>OK</source>
            <translation>확인</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>취소</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>이름</translation>
        </message>
    </context>
    <context>
        <name>FiltersWindow</name>
        <message>
            <source>Filters</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Edit</source>
            <translation>편집</translation>
        </message>
        <message>
            <source>Edit Filter</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>New Filter</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>OK</source>
            <translation>확인</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>이름</translation>
        </message>
    </context>
    <context>
        <name>FolderBrowserWindow</name>
        <message>
            <source>Browse Folder</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Select</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cancel</source>
            <translation>취소</translation>
        </message>
    </context>
    <context>
        <name>LimitWindow</name>
        <message>
            <source>Transfer Limit</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>OK</source>
            <translation>확인</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>취소</translation>
        </message>
        <message>
            <source>Limit Transfer</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Limit To</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>MainWindow</name>
        <message>
            <source>&amp;File</source>
            <translation>파일(&amp;F)</translation>
        </message>
        <message>
            <source>New Connection	Ctrl+T</source>
            <translation>새 연결	Ctrl+T</translation>
        </message>
        <message>
            <source>Settings</source>
            <translation>설정</translation>
        </message>
        <message>
            <source>Exit</source>
            <translation>종료</translation>
        </message>
        <message>
            <source>&amp;Language</source>
            <translation>언어(&amp;L)</translation>
        </message>
        <message>
            <source>&amp;Help</source>
            <translation>도움말(&amp;H)</translation>
        </message>
        <message>
            <source>Check for updates...</source>
            <translation>업데이트 확인...</translation>
        </message>
        <message>
            <source>Report a bug...</source>
            <translation>버그 신고...</translation>
        </message>
        <message>
            <source>Vantorel help...</source>
            <translation>Vantorel 도움말...</translation>
        </message>
        <message>
            <source>About Vantorel...</source>
            <translation>Vantorel 정보...</translation>
        </message>
        <message>
            <source>Click the &lt;b&gt;+&lt;/b&gt; to connect to a Vantorel</source>
            <translation>&lt;b&gt;+&lt;/b&gt;를 클릭하여 Vantorel에 연결하세요</translation>
        </message>
        <message>
            <source>Transfers</source>
            <translation>전송</translation>
        </message>
        <message>
            <source>Successful Transfers</source>
            <translation>성공한 전송</translation>
        </message>
        <message>
            <source>Failed Transfers</source>
            <translation>실패한 전송</translation>
        </message>
        <message>
            <source>Watch Folders</source>
            <translation>감시 폴더</translation>
        </message>
        <message>
            <source>Vantorel Server Activity</source>
            <translation>Vantorel 서버 활동</translation>
        </message>
        <message>
            <source>Information</source>
            <translation>정보</translation>
        </message>
        <message>
            <source>Powered by</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>MessageBoxWindow</name>
        <message>
            <source>OK</source>
            <translation>확인</translation>
        </message>
        <message>
            <source>Yes</source>
            <translation>예</translation>
        </message>
        <message>
            <source>No</source>
            <translation>아니요</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>취소</translation>
        </message>
    </context>
    <context>
        <name>NewFilterWindow</name>
        <message>
            <source>OK</source>
            <translation>확인</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>취소</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>이름</translation>
        </message>
        <message>
            <source>Description</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Match all rules</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Match any rules</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Exclude files where</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Add rule</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Path</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Directory</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Filename</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Extension</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Matches</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Does not match</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Contains</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Does not contain</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>NewNotificationWindow</name>
        <message>
            <source>OK</source>
            <translation>확인</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>취소</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>이름</translation>
        </message>
        <message>
            <source>Custom Message</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Allow HTML tags</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Include Download Link</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>When a transfer completes, email</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>If a transfer fails, email</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Separate multiple email addresses with a comma</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>NewUserWindow</name>
        <message>
            <source>OK</source>
            <translation>확인</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>취소</translation>
        </message>
        <message>
            <source>Username</source>
            <translation>사용자 이름</translation>
        </message>
        <message>
            <source>Password</source>
            <translation>암호</translation>
        </message>
        <message>
            <source>Verify password</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>NotificationsWindow</name>
        <message>
            <source>Notifications</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Edit</source>
            <translation>편집</translation>
        </message>
        <message>
            <source>Edit Notification</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>New Notification</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>OK</source>
            <translation>확인</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>이름</translation>
        </message>
    </context>
    <context>
        <name>QObject</name>
        <message>
            <source>Must specify at least one file or directory to transfer.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The source file list should not be empty.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>At least one item in the list is not a relative path.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cannot locate mount point for transfer.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The requested mount point is not available on the remote server.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The Vantorel Server is out of date, please update it.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cannot get status, not currently connected to a Vantorel server.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cannot create directory, the relative path must be specified.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cannot remove files, the relative path must be specified.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>From date must be specified.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>To date must be specified.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Start date must be before the end date.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Maximum UDP segment size must be in the range [1024, 9000].</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The server does not support UDP transfers, please update the server software.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Server-To-Server transfers are not currently implemented.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Not expecting the local file system to be on the right (destination) side of the user interface.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Unable to transfer files.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Must specify the remote server host address.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Username must be specified.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Password must be specified.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>The Vantorel server is running an old version of software that is no longer compatible.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cannot save the updated list of shares to the remote server.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cannot save the updated list of users to the remote server.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cannot establish a new bandwidth limit.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cannot determine the current bandwidth limit.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cannot add initial tab for the local computer.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cannot transfer items.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Unable to remove or cancel transfer.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cannot activate tab.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Error closing tab.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cannot reset password.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cannot add share.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cannot select directory.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Unable to rename item.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Unable to delete item.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Unable to create new folder.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Unable to refresh file listing.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cannot connect to remote server.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cannot save configuration to remote server.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cannot get configuration from remote server.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cannot get the transfer report from the remote server.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cannot request new watch folder data.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Unknown error</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Unlimited</source>
            <translation>무제한</translation>
        </message>
        <message>
            <source>Unknown</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Login</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Login error</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Logout</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Upload</source>
            <translation>업로드</translation>
        </message>
        <message>
            <source>Download</source>
            <translation>다운로드</translation>
        </message>
        <message>
            <source>Create</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Rename</source>
            <translation>이름 바꾸기</translation>
        </message>
        <message>
            <source>Delete</source>
            <translation>삭제</translation>
        </message>
    </context>
    <context>
        <name>ResetPasswordWindow</name>
        <message>
            <source>OK</source>
            <translation>확인</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>취소</translation>
        </message>
        <message>
            <source>New password</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Verify password</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>SettingsBookmarksTab</name>
        <message>
            <source>Warning</source>
            <translation>경고</translation>
        </message>
        <message>
            <source>Do you want to delete this bookmark?</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Server</source>
            <translation>서버</translation>
        </message>
        <message>
            <source>Username</source>
            <translation>사용자 이름</translation>
        </message>
    </context>
    <context>
        <name>SettingsGeneralTab</name>
        <message>
            <source>Do not prompt for a job name</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Dark theme</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Show left file browser</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Show right file browser</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Show both file browsers</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Show lower panel area</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>SettingsWindow</name>
        <message>
            <source>Settings</source>
            <translation>설정</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>확인</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>취소</translation>
        </message>
        <message>
            <source>Apply</source>
            <translation>적용</translation>
        </message>
        <message>
            <source>General</source>
            <translation>일반</translation>
        </message>
        <message>
            <source>Bookmarks</source>
            <translation>책갈피</translation>
        </message>
    </context>
    <context>
        <name>SharesTab</name>
        <message>
            <source>Add Share</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Edit Share</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Error</source>
            <translation>오류</translation>
        </message>
        <message>
            <source>Cannot remove share, the following user(s) are currently locked to it:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Warning</source>
            <translation>경고</translation>
        </message>
        <message>
            <source>Are you sure you want to remove the selected share?</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Shares</source>
            <translation>공유</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>이름</translation>
        </message>
        <message>
            <source>Path</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Add...</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Edit</source>
            <translation>편집</translation>
        </message>
    </context>
    <context>
        <name>SimpleTransferButtons</name>
        <message>
            <source>Download</source>
            <translation>다운로드</translation>
        </message>
        <message>
            <source>Upload</source>
            <translation>업로드</translation>
        </message>
        <message>
            <source>Advanced Mode</source>
            <translation>고급 모드</translation>
        </message>
    </context>
    <context>
        <name>SuccessfulTransfersTab</name>
        <message>
            <source>Job Name</source>
            <translation>작업 이름</translation>
        </message>
        <message>
            <source>Source</source>
            <translation>원본</translation>
        </message>
        <message>
            <source>Destination</source>
            <translation>대상</translation>
        </message>
        <message>
            <source>Size</source>
            <translation>크기</translation>
        </message>
        <message>
            <source>Started</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Finished</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Average Speed</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Clear History</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>TransferReportWindow</name>
        <message>
            <source>Transfer Report</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Close</source>
            <translation>닫기</translation>
        </message>
        <message>
            <source>Period</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>From</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>To</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Users</source>
            <translation>사용자</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>이름</translation>
        </message>
        <message>
            <source>Start</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Action</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>User</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Host</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Transfer Started</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Duration</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Size</source>
            <translation>크기</translation>
        </message>
        <message>
            <source>Export...</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>TransferSettingsWindow</name>
        <message>
            <source>Job Name</source>
            <translation>작업 이름</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>확인</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>취소</translation>
        </message>
        <message>
            <source>Source</source>
            <translation>원본</translation>
        </message>
        <message>
            <source>Destination</source>
            <translation>대상</translation>
        </message>
        <message>
            <source>Do not prompt for a job name again</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>TransfersTab</name>
        <message>
            <source>Warning</source>
            <translation>경고</translation>
        </message>
        <message>
            <source>Are you sure you want to cancel this transfer?</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Are you sure you want to remove this transfer?</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Status</source>
            <translation>상태</translation>
        </message>
        <message>
            <source>Job Name</source>
            <translation>작업 이름</translation>
        </message>
        <message>
            <source>Source</source>
            <translation>원본</translation>
        </message>
        <message>
            <source>Destination</source>
            <translation>대상</translation>
        </message>
        <message>
            <source>Added</source>
            <translation>추가됨</translation>
        </message>
    </context>
    <context>
        <name>TransfersTabDialContainer</name>
        <message>
            <source>Warning</source>
            <translation>경고</translation>
        </message>
        <message>
            <source>Are you sure you want to stop this transfer?</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Source</source>
            <translation>원본</translation>
        </message>
        <message>
            <source>Destination</source>
            <translation>대상</translation>
        </message>
        <message>
            <source>Edit</source>
            <translation>편집</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>취소</translation>
        </message>
    </context>
    <context>
        <name>UsersTab</name>
        <message>
            <source>New User</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Duplicate User</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Error</source>
            <translation>오류</translation>
        </message>
        <message>
            <source>Cannot remove the last administrative user account.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Warning</source>
            <translation>경고</translation>
        </message>
        <message>
            <source>Are you sure you want to remove the selected user?</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Name</source>
            <translation>이름</translation>
        </message>
        <message>
            <source>Duplicate</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Allow user to administer this server</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Lock user to share</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Read only access</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Limit upload speed</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Unlimited</source>
            <translation>무제한</translation>
        </message>
        <message>
            <source>Limit download speed</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Account expiry</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Disable account</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Reset Password</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>Vantorel::Applications::TolvanrixGui::ViewModels::Connect::ConnectViewModel</name>
        <message>
            <source>Could not connect.</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>Vantorel::Applications::TolvanrixGui::ViewModels::MainViewModel</name>
        <message>
            <source>Unable to load main window.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cannot determine suggested name for a new transfer.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cannot submit file/folder items for transfer.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>New File Tab Activation Notification failed.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Attempt to notify the removal of an existing file browser tab failed.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cannot remove or cancel transfer.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cannot add new Watch Folder.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cannot request new transfer rate.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cannot set new transfer rate.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cannot get version string.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cannot get version for web string.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cannot determine if we can start a new upload.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cannot determine if we can start a new download.</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>Vantorel::Applications::TolvanrixGui::ViewModels::Session::FileBrowser::FileBrowserViewModel</name>
        <message>
            <source>Cannot display files for mount point.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cannot select directory.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cannot rename file or folder.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cannot create new folder.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Cannot delete selected file/folders.</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>Vantorel::Applications::TolvanrixGui::ViewModels::Session::TransferReport::TransferReportItemsViewModel</name>
        <message>
            <source>day(s)</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>Vantorel::Applications::TolvanrixGui::ViewModels::Session::TransferReport::TransferReportUsersViewModel</name>
        <message>
            <source>All Users</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>Vantorel::Applications::TolvanrixGui::ViewModels::Session::Transfers::TransfersViewModel</name>
        <message>
            <source>Finalizing...</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Bandwidth: </source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Copying </source>
            <translation type="unfinished" />
        </message>
        <message>
            <source> of </source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>WatchFolderSetupWindow</name>
        <message>
            <source>Watch Folder Setup</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>OK</source>
            <translation>확인</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>취소</translation>
        </message>
        <message>
            <source>Watch Folder Name</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Source</source>
            <translation>원본</translation>
        </message>
        <message>
            <source>Destination</source>
            <translation>대상</translation>
        </message>
        <message>
            <source>Copy directories recursively</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>WatchFoldersTab</name>
        <message>
            <source>Warning</source>
            <translation>경고</translation>
        </message>
        <message>
            <source>Are you sure you want to delete this Watch Folder?</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Name</source>
            <translation>이름</translation>
        </message>
        <message>
            <source>Source</source>
            <translation>원본</translation>
        </message>
        <message>
            <source>Destination</source>
            <translation>대상</translation>
        </message>
        <message>
            <source>Added</source>
            <translation>추가됨</translation>
        </message>
        <message>
            <source>Recursive</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Connection</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>WelcomeWindow</name>
        <message>
            <source>Welcome</source>
            <translation>환영합니다</translation>
        </message>
        <message>
            <source>Getting Started</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>First up, enter a password for the ‘Admin’ user account.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Password</source>
            <translation>암호</translation>
        </message>
        <message>
            <source>Confirm Password</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Quit</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Next</source>
            <translation>다음</translation>
        </message>
        <message>
            <source>Share a folder</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>If you want other Vantorel users to have access to files on this computer, select a folder to share and give it a name.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Share</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Name</source>
            <translation>이름</translation>
        </message>
        <message>
            <source>You can add more shares or remove them at any time by clicking &lt;b&gt;Configure&lt;/b&gt; in the </source>
            <translation type="unfinished" />
        </message>
        <message>
            <source> tab.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Skip</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>All Done!</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>You can now connect to other Vantorels with the plus button in the top right corner of the main window.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>If your system is running a firewall, you will need to add exceptions for ports TCP &lt;b&gt;30303-30304&lt;/b&gt; and UDP &lt;b&gt;5001-5009&lt;/b&gt;.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>You can configure users and shares by clicking &lt;b&gt;Configure&lt;/b&gt; in the </source>
            <translation type="unfinished" />
        </message>
        <message>
            <source> tab, or for more information see &lt;b&gt;Vantorel Help&lt;/b&gt; in the &lt;b&gt;Help&lt;/b&gt; menu.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>Close</source>
            <translation>닫기</translation>
        </message>
    </context>
</TS>
