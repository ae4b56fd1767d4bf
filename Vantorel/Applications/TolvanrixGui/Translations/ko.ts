<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR">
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
        <name>Dial</name>
        <message>
            <source>Reconnecting...</source>
            <translation>다시 연결하는 중...</translation>
        </message>
    </context>
    <context>
        <name>ConnectWindow</name>
        <message>
            <source>Connect</source>
            <translation>연결</translation>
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
</TS>
