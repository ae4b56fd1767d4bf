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
            <translation>연결됨</translation>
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
            <translation>방향</translation>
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
            <translation>전송됨</translation>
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
            <translation>공유 추가</translation>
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
            <translation>공유</translation>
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
            <translation>기본 프로토콜</translation>
        </message>
        <message>
            <source>None</source>
            <translation>없음</translation>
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
            <translation>선택한 파일/폴더를 삭제하시겠습니까?</translation>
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
            <translation>업로드 제한</translation>
        </message>
        <message>
            <source>Download Limit</source>
            <translation>다운로드 제한</translation>
        </message>
        <message>
            <source>Transfer Report</source>
            <translation>전송 보고서</translation>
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
            <translation>(시뮬레이션 I/O)</translation>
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
            <translation>서버 구성</translation>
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
            <translation>새 연결</translation>
        </message>
        <message>
            <source>Manage Bookmarks...</source>
            <translation>책갈피 관리...</translation>
        </message>
        <message>
            <source>Show Advanced Options</source>
            <translation>고급 옵션 표시</translation>
        </message>
        <message>
            <source>Hide Advanced Options</source>
            <translation>고급 옵션 숨기기</translation>
        </message>
        <message>
            <source>Bookmark</source>
            <translation>책갈피</translation>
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
            <translation>책갈피에 추가</translation>
        </message>
        <message>
            <source>Connection</source>
            <translation>연결</translation>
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
            <translation>시뮬레이션 I/O</translation>
        </message>
        <message>
            <source>Enabled</source>
            <translation>사용</translation>
        </message>
        <message>
            <source>Buffer Size</source>
            <translation>버퍼 크기</translation>
        </message>
        <message>
            <source>Simulated I/O mode is currently selected, no files will be transferred.</source>
            <translation>시뮬레이션 I/O 모드가 선택되어 있어 파일이 전송되지 않습니다.</translation>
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
            <translation>시작</translation>
        </message>
        <message>
            <source>Message</source>
            <translation>메시지</translation>
        </message>
        <message>
            <source>Clear History</source>
            <translation>기록 지우기</translation>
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
            <translation>필터</translation>
        </message>
        <message>
            <source>Edit</source>
            <translation>편집</translation>
        </message>
        <message>
            <source>Edit Filter</source>
            <translation>필터 편집</translation>
        </message>
        <message>
            <source>New Filter</source>
            <translation>새 필터</translation>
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
            <translation>폴더 찾아보기</translation>
        </message>
        <message>
            <source>Select</source>
            <translation>선택</translation>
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
            <translation>전송 제한</translation>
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
            <translation>전송 제한하기</translation>
        </message>
        <message>
            <source>Limit To</source>
            <translation>제한 값</translation>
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
            <source>Cancel Server Requests</source>
            <translation>서버 요청 취소</translation>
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
            <translation>제공:</translation>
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
            <translation>설명</translation>
        </message>
        <message>
            <source>Match all rules</source>
            <translation>모든 규칙과 일치</translation>
        </message>
        <message>
            <source>Match any rules</source>
            <translation>하나 이상의 규칙과 일치</translation>
        </message>
        <message>
            <source>Exclude files where</source>
            <translation>제외할 파일 조건</translation>
        </message>
        <message>
            <source>Add rule</source>
            <translation>규칙 추가</translation>
        </message>
        <message>
            <source>Path</source>
            <translation>경로</translation>
        </message>
        <message>
            <source>Directory</source>
            <translation>디렉터리</translation>
        </message>
        <message>
            <source>Filename</source>
            <translation>파일 이름</translation>
        </message>
        <message>
            <source>Extension</source>
            <translation>확장명</translation>
        </message>
        <message>
            <source>Matches</source>
            <translation>일치</translation>
        </message>
        <message>
            <source>Does not match</source>
            <translation>일치하지 않음</translation>
        </message>
        <message>
            <source>Contains</source>
            <translation>포함</translation>
        </message>
        <message>
            <source>Does not contain</source>
            <translation>포함하지 않음</translation>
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
            <translation>사용자 지정 메시지</translation>
        </message>
        <message>
            <source>Allow HTML tags</source>
            <translation>HTML 태그 허용</translation>
        </message>
        <message>
            <source>Include Download Link</source>
            <translation>다운로드 링크 포함</translation>
        </message>
        <message>
            <source>When a transfer completes, email</source>
            <translation>전송이 완료되면 이메일 보내기</translation>
        </message>
        <message>
            <source>If a transfer fails, email</source>
            <translation>전송이 실패하면 이메일 보내기</translation>
        </message>
        <message>
            <source>Separate multiple email addresses with a comma</source>
            <translation>여러 이메일 주소는 쉼표로 구분하세요</translation>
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
            <translation>암호 확인</translation>
        </message>
    </context>
    <context>
        <name>NotificationsWindow</name>
        <message>
            <source>Notifications</source>
            <translation>알림</translation>
        </message>
        <message>
            <source>Edit</source>
            <translation>편집</translation>
        </message>
        <message>
            <source>Edit Notification</source>
            <translation>알림 편집</translation>
        </message>
        <message>
            <source>New Notification</source>
            <translation>새 알림</translation>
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
            <translation>전송할 파일이나 디렉터리를 하나 이상 지정해야 합니다.</translation>
        </message>
        <message>
            <source>The source file list should not be empty.</source>
            <translation>원본 파일 목록은 비어 있으면 안 됩니다.</translation>
        </message>
        <message>
            <source>At least one item in the list is not a relative path.</source>
            <translation>목록에 상대 경로가 아닌 항목이 있습니다.</translation>
        </message>
        <message>
            <source>Cannot locate mount point for transfer.</source>
            <translation>전송할 마운트 지점을 찾을 수 없습니다.</translation>
        </message>
        <message>
            <source>The requested mount point is not available on the remote server.</source>
            <translation>요청한 마운트 지점을 원격 서버에서 사용할 수 없습니다.</translation>
        </message>
        <message>
            <source>The Vantorel Server is out of date, please update it.</source>
            <translation>Vantorel 서버가 오래되었습니다. 서버를 업데이트하세요.</translation>
        </message>
        <message>
            <source>Cannot get status, not currently connected to a Vantorel server.</source>
            <translation>Vantorel 서버에 연결되어 있지 않아 상태를 가져올 수 없습니다.</translation>
        </message>
        <message>
            <source>Cannot create directory, the relative path must be specified.</source>
            <translation>디렉터리를 만들 수 없습니다. 상대 경로를 지정해야 합니다.</translation>
        </message>
        <message>
            <source>Cannot remove files, the relative path must be specified.</source>
            <translation>파일을 제거할 수 없습니다. 상대 경로를 지정해야 합니다.</translation>
        </message>
        <message>
            <source>From date must be specified.</source>
            <translation>시작 날짜를 지정해야 합니다.</translation>
        </message>
        <message>
            <source>To date must be specified.</source>
            <translation>종료 날짜를 지정해야 합니다.</translation>
        </message>
        <message>
            <source>Start date must be before the end date.</source>
            <translation>시작 날짜는 종료 날짜보다 앞서야 합니다.</translation>
        </message>
        <message>
            <source>Maximum UDP segment size must be in the range [1024, 9000].</source>
            <translation>최대 UDP 세그먼트 크기는 [1024, 9000] 범위여야 합니다.</translation>
        </message>
        <message>
            <source>The server does not support UDP transfers, please update the server software.</source>
            <translation>서버가 UDP 전송을 지원하지 않습니다. 서버 소프트웨어를 업데이트하세요.</translation>
        </message>
        <message>
            <source>Server-To-Server transfers are not currently implemented.</source>
            <translation>서버 간 전송은 현재 지원되지 않습니다.</translation>
        </message>
        <message>
            <source>Not expecting the local file system to be on the right (destination) side of the user interface.</source>
            <translation>로컬 파일 시스템은 화면 오른쪽(대상)에 둘 수 없습니다.</translation>
        </message>
        <message>
            <source>Unable to transfer files.</source>
            <translation>파일을 전송할 수 없습니다.</translation>
        </message>
        <message>
            <source>Must specify the remote server host address.</source>
            <translation>원격 서버의 호스트 주소를 지정해야 합니다.</translation>
        </message>
        <message>
            <source>Username must be specified.</source>
            <translation>사용자 이름을 지정해야 합니다.</translation>
        </message>
        <message>
            <source>Password must be specified.</source>
            <translation>암호를 지정해야 합니다.</translation>
        </message>
        <message>
            <source>The Vantorel server is running an old version of software that is no longer compatible.</source>
            <translation>Vantorel 서버에서 더 이상 호환되지 않는 이전 버전의 소프트웨어가 실행되고 있습니다.</translation>
        </message>
        <message>
            <source>Cannot save the updated list of shares to the remote server.</source>
            <translation>변경된 공유 목록을 원격 서버에 저장할 수 없습니다.</translation>
        </message>
        <message>
            <source>Cannot save the updated list of users to the remote server.</source>
            <translation>변경된 사용자 목록을 원격 서버에 저장할 수 없습니다.</translation>
        </message>
        <message>
            <source>Cannot establish a new bandwidth limit.</source>
            <translation>새 대역폭 제한을 설정할 수 없습니다.</translation>
        </message>
        <message>
            <source>Cannot determine the current bandwidth limit.</source>
            <translation>현재 대역폭 제한을 확인할 수 없습니다.</translation>
        </message>
        <message>
            <source>Cannot add initial tab for the local computer.</source>
            <translation>로컬 컴퓨터의 첫 탭을 추가할 수 없습니다.</translation>
        </message>
        <message>
            <source>Cannot transfer items.</source>
            <translation>항목을 전송할 수 없습니다.</translation>
        </message>
        <message>
            <source>Unable to remove or cancel transfer.</source>
            <translation>전송을 제거하거나 취소할 수 없습니다.</translation>
        </message>
        <message>
            <source>Cannot activate tab.</source>
            <translation>탭을 활성화할 수 없습니다.</translation>
        </message>
        <message>
            <source>Error closing tab.</source>
            <translation>탭을 닫는 중 오류가 발생했습니다.</translation>
        </message>
        <message>
            <source>Cannot reset password.</source>
            <translation>암호를 재설정할 수 없습니다.</translation>
        </message>
        <message>
            <source>Cannot add share.</source>
            <translation>공유를 추가할 수 없습니다.</translation>
        </message>
        <message>
            <source>Cannot select directory.</source>
            <translation>디렉터리를 선택할 수 없습니다.</translation>
        </message>
        <message>
            <source>Unable to rename item.</source>
            <translation>항목 이름을 바꿀 수 없습니다.</translation>
        </message>
        <message>
            <source>Unable to delete item.</source>
            <translation>항목을 삭제할 수 없습니다.</translation>
        </message>
        <message>
            <source>Unable to create new folder.</source>
            <translation>새 폴더를 만들 수 없습니다.</translation>
        </message>
        <message>
            <source>Unable to refresh file listing.</source>
            <translation>파일 목록을 새로 고칠 수 없습니다.</translation>
        </message>
        <message>
            <source>Cannot connect to remote server.</source>
            <translation>원격 서버에 연결할 수 없습니다.</translation>
        </message>
        <message>
            <source>Cannot save configuration to remote server.</source>
            <translation>구성을 원격 서버에 저장할 수 없습니다.</translation>
        </message>
        <message>
            <source>Cannot get configuration from remote server.</source>
            <translation>원격 서버에서 구성을 가져올 수 없습니다.</translation>
        </message>
        <message>
            <source>Cannot get the transfer report from the remote server.</source>
            <translation>원격 서버에서 전송 보고서를 가져올 수 없습니다.</translation>
        </message>
        <message>
            <source>Cannot request new watch folder data.</source>
            <translation>감시 폴더 데이터를 요청할 수 없습니다.</translation>
        </message>
        <message>
            <source>Unknown error</source>
            <translation>알 수 없는 오류</translation>
        </message>
        <message>
            <source>Unlimited</source>
            <translation>무제한</translation>
        </message>
        <message>
            <source>Unknown</source>
            <translation>알 수 없음</translation>
        </message>
        <message>
            <source>Login</source>
            <translation>로그인</translation>
        </message>
        <message>
            <source>Login error</source>
            <translation>로그인 오류</translation>
        </message>
        <message>
            <source>Logout</source>
            <translation>로그아웃</translation>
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
            <translation>만들기</translation>
        </message>
        <message>
            <source>Rename</source>
            <translation>이름 바꾸기</translation>
        </message>
        <message>
            <source>Delete</source>
            <translation>삭제</translation>
        </message>
        <message>
            <source>The server did not accept the user name and password.</source>
            <translation>서버가 사용자 이름과 암호를 받아들이지 않았습니다.</translation>
        </message>
        <message>
            <source>The server cannot check the login now. Try again later.</source>
            <translation>서버가 지금 로그인을 확인할 수 없습니다. 나중에 다시 시도하십시오.</translation>
        </message>
        <message>
            <source>The certificate of server %1 has changed since the first connection (SHA-256 %2, expected %3). Someone may be intercepting the connection. If the server's certificate was rightly replaced, remove the line for %4 from %5 and connect again.</source>
            <translation>서버 %1의 인증서가 처음 연결한 뒤로 바뀌었습니다 (SHA-256 %2, 예상 %3). 누군가 연결을 가로채고 있을 수 있습니다. 서버 인증서가 정당하게 교체되었다면 %5에서 %4 줄을 지우고 다시 연결하십시오.</translation>
        </message>
        <message>
            <source>User %1 already has as many sessions as the server allows for one user (%2). Close one of them and try again.</source>
            <translation>사용자 %1은(는) 서버가 한 사용자에게 허용하는 세션 수(%2)를 이미 모두 쓰고 있습니다. 그중 하나를 닫고 다시 시도하십시오.</translation>
        </message>
        <message>
            <source>The server already has as many sessions as it allows (%1). Try again later.</source>
            <translation>서버가 허용하는 세션 수(%1)에 이미 도달했습니다. 나중에 다시 시도하십시오.</translation>
        </message>
        <message>
            <source>The server already has as many sessions as it allows ordinary accounts (%1).</source>
            <translation>서버가 일반 계정에 허용하는 세션 수(%1)에 이미 도달했습니다.</translation>
        </message>
        <message>
            <source>The server already has as many sessions as it allows ordinary accounts on its own machine (%1).</source>
            <translation>서버가 자체 컴퓨터의 일반 계정에 허용하는 세션 수(%1)에 이미 도달했습니다.</translation>
        </message>
        <message>
            <source>The server already has as many sessions as it allows from another machine (%1).</source>
            <translation>서버가 다른 컴퓨터에서 허용하는 세션 수(%1)에 이미 도달했습니다.</translation>
        </message>
        <message>
            <source>The other sessions (%1) are kept for administrators.</source>
            <translation>나머지 세션(%1)은 관리자용으로 예약되어 있습니다.</translation>
        </message>
        <message>
            <source>The other sessions (%1) are kept for the server's own machine.</source>
            <translation>나머지 세션(%1)은 서버 자체 컴퓨터용으로 예약되어 있습니다.</translation>
        </message>
        <message>
            <source>The other sessions (%1) are kept for administrators and for the server's own machine.</source>
            <translation>나머지 세션(%1)은 관리자와 서버 자체 컴퓨터용으로 예약되어 있습니다.</translation>
        </message>
        <message>
            <source>Try again later.</source>
            <translation>나중에 다시 시도하십시오.</translation>
        </message>
        <message>
            <source>No Vantorel server is listening at %1, port %2.</source>
            <translation>%1의 포트 %2에서 대기 중인 Vantorel 서버가 없습니다.</translation>
        </message>
        <message>
            <source>Two of the items to upload would arrive at the same path, %1. Upload them separately or rename one of them.</source>
            <translation>업로드할 항목 중 두 개가 같은 경로 %1에 도착하게 됩니다. 따로 업로드하거나 둘 중 하나의 이름을 바꾸십시오.</translation>
        </message>
        <message>
            <source>The watch folders have stopped. The program's log says why.</source>
            <translation>감시 폴더가 중지되었습니다. 이유는 프로그램 로그에 기록되어 있습니다.</translation>
        </message>
        <message>
            <source>The new password is set, but the program could not note that the welcome is done: %1</source>
            <translation>새 암호는 설정되었지만 프로그램이 초기 설정 완료를 기록하지 못했습니다: %1</translation>
        </message>
        <message>
            <source>The program could not note that the welcome is done, so it comes again at the next start: %1</source>
            <translation>프로그램이 초기 설정 완료를 기록하지 못했으므로 다음 시작 시 다시 표시됩니다: %1</translation>
        </message>
        <message>
            <source>The share &quot;%1&quot; was not added: %2</source>
            <translation>공유 &quot;%1&quot;이(가) 추가되지 않았습니다: %2</translation>
        </message>
        <message>
            <source>The server answered: %1</source>
            <translation>서버의 응답: %1</translation>
        </message>
        <message>
            <source>The program listening at %1 is not this computer's Vantorel server: its certificate is not the one in %2. The password was not sent to it.</source>
            <translation>%1에서 수신 대기 중인 프로그램은 이 컴퓨터의 Vantorel 서버가 아닙니다: 해당 인증서가 %2의 인증서와 다릅니다. 암호는 전송되지 않았습니다.</translation>
        </message>
        <message>
            <source>The program listening at %1 could not be checked against the certificate of this computer's Vantorel server, %2: %3. The password was not sent to it.</source>
            <translation>%1에서 수신 대기 중인 프로그램을 이 컴퓨터의 Vantorel 서버 인증서 %2와(과) 대조할 수 없습니다: %3. 암호는 전송되지 않았습니다.</translation>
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
            <translation>새 암호</translation>
        </message>
        <message>
            <source>Verify password</source>
            <translation>암호 확인</translation>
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
            <translation>이 책갈피를 삭제하시겠습니까?</translation>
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
            <translation>작업 이름을 묻지 않음</translation>
        </message>
        <message>
            <source>Dark theme</source>
            <translation>어두운 테마</translation>
        </message>
        <message>
            <source>Show left file browser</source>
            <translation>왼쪽 파일 브라우저 표시</translation>
        </message>
        <message>
            <source>Show right file browser</source>
            <translation>오른쪽 파일 브라우저 표시</translation>
        </message>
        <message>
            <source>Show both file browsers</source>
            <translation>양쪽 파일 브라우저 표시</translation>
        </message>
        <message>
            <source>Show lower panel area</source>
            <translation>아래쪽 패널 표시</translation>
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
            <translation>공유 추가</translation>
        </message>
        <message>
            <source>Edit Share</source>
            <translation>공유 편집</translation>
        </message>
        <message>
            <source>Error</source>
            <translation>오류</translation>
        </message>
        <message>
            <source>Cannot remove share, the following user(s) are currently locked to it:</source>
            <translation>다음 사용자가 이 공유에 고정되어 있어 공유를 제거할 수 없습니다:</translation>
        </message>
        <message>
            <source>Warning</source>
            <translation>경고</translation>
        </message>
        <message>
            <source>Are you sure you want to remove the selected share?</source>
            <translation>선택한 공유를 제거하시겠습니까?</translation>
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
            <translation>경로</translation>
        </message>
        <message>
            <source>Add...</source>
            <translation>추가...</translation>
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
            <translation>시작</translation>
        </message>
        <message>
            <source>Finished</source>
            <translation>완료</translation>
        </message>
        <message>
            <source>Average Speed</source>
            <translation>평균 속도</translation>
        </message>
        <message>
            <source>Clear History</source>
            <translation>기록 지우기</translation>
        </message>
    </context>
    <context>
        <name>TransferReportWindow</name>
        <message>
            <source>Transfer Report</source>
            <translation>전송 보고서</translation>
        </message>
        <message>
            <source>Close</source>
            <translation>닫기</translation>
        </message>
        <message>
            <source>Period</source>
            <translation>기간</translation>
        </message>
        <message>
            <source>From</source>
            <translation>시작 날짜</translation>
        </message>
        <message>
            <source>To</source>
            <translation>종료 날짜</translation>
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
            <translation>시작</translation>
        </message>
        <message>
            <source>Action</source>
            <translation>작업</translation>
        </message>
        <message>
            <source>User</source>
            <translation>사용자</translation>
        </message>
        <message>
            <source>Host</source>
            <translation>호스트</translation>
        </message>
        <message>
            <source>Transfer Started</source>
            <translation>전송 시작</translation>
        </message>
        <message>
            <source>Duration</source>
            <translation>소요 시간</translation>
        </message>
        <message>
            <source>Size</source>
            <translation>크기</translation>
        </message>
        <message>
            <source>Export...</source>
            <translation>내보내기...</translation>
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
            <translation>다시 작업 이름을 묻지 않음</translation>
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
            <translation>이 전송을 취소하시겠습니까?</translation>
        </message>
        <message>
            <source>Are you sure you want to remove this transfer?</source>
            <translation>이 전송을 제거하시겠습니까?</translation>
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
            <translation>이 전송을 중지하시겠습니까?</translation>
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
            <translation>새 사용자</translation>
        </message>
        <message>
            <source>Duplicate User</source>
            <translation>사용자 복제</translation>
        </message>
        <message>
            <source>Error</source>
            <translation>오류</translation>
        </message>
        <message>
            <source>Cannot remove the last administrative user account.</source>
            <translation>마지막 관리자 계정은 제거할 수 없습니다.</translation>
        </message>
        <message>
            <source>Warning</source>
            <translation>경고</translation>
        </message>
        <message>
            <source>Are you sure you want to remove the selected user?</source>
            <translation>선택한 사용자를 제거하시겠습니까?</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>이름</translation>
        </message>
        <message>
            <source>Duplicate</source>
            <translation>복제</translation>
        </message>
        <message>
            <source>Allow user to administer this server</source>
            <translation>이 서버의 관리 허용</translation>
        </message>
        <message>
            <source>Lock user to share</source>
            <translation>사용자를 공유에 고정</translation>
        </message>
        <message>
            <source>Read only access</source>
            <translation>읽기 전용</translation>
        </message>
        <message>
            <source>Limit upload speed</source>
            <translation>업로드 속도 제한</translation>
        </message>
        <message>
            <source>Unlimited</source>
            <translation>무제한</translation>
        </message>
        <message>
            <source>Limit download speed</source>
            <translation>다운로드 속도 제한</translation>
        </message>
        <message>
            <source>Account expiry</source>
            <translation>계정 만료</translation>
        </message>
        <message>
            <source>Disable account</source>
            <translation>계정 사용 안 함</translation>
        </message>
        <message>
            <source>Reset Password</source>
            <translation>암호 재설정</translation>
        </message>
    </context>
    <context>
        <name>Vantorel::Applications::TolvanrixGui::ViewModels::Connect::ConnectViewModel</name>
        <message>
            <source>Could not connect.</source>
            <translation>연결하지 못했습니다.</translation>
        </message>
    </context>
    <context>
        <name>Vantorel::Applications::TolvanrixGui::ViewModels::MainViewModel</name>
        <message>
            <source>Unable to load main window.</source>
            <translation>주 창을 불러올 수 없습니다.</translation>
        </message>
        <message>
            <source>Cannot determine suggested name for a new transfer.</source>
            <translation>새 전송의 이름을 제안할 수 없습니다.</translation>
        </message>
        <message>
            <source>Cannot submit file/folder items for transfer.</source>
            <translation>파일/폴더를 전송에 넘길 수 없습니다.</translation>
        </message>
        <message>
            <source>New File Tab Activation Notification failed.</source>
            <translation>탭 활성화를 알리지 못했습니다.</translation>
        </message>
        <message>
            <source>Attempt to notify the removal of an existing file browser tab failed.</source>
            <translation>파일 브라우저 탭이 닫혔음을 알리지 못했습니다.</translation>
        </message>
        <message>
            <source>Cannot remove or cancel transfer.</source>
            <translation>전송을 제거하거나 취소할 수 없습니다.</translation>
        </message>
        <message>
            <source>Cannot add new Watch Folder.</source>
            <translation>감시 폴더를 추가할 수 없습니다.</translation>
        </message>
        <message>
            <source>Cannot cancel the server requests in progress.</source>
            <translation>진행 중인 서버 요청을 취소할 수 없습니다.</translation>
        </message>
        <message>
            <source>Cannot request new transfer rate.</source>
            <translation>전송 속도를 가져올 수 없습니다.</translation>
        </message>
        <message>
            <source>Cannot set new transfer rate.</source>
            <translation>새 전송 속도를 설정할 수 없습니다.</translation>
        </message>
        <message>
            <source>Cannot get version string.</source>
            <translation>버전을 가져올 수 없습니다.</translation>
        </message>
        <message>
            <source>Cannot get version for web string.</source>
            <translation>업데이트 확인용 버전을 가져올 수 없습니다.</translation>
        </message>
        <message>
            <source>Cannot determine if we can start a new upload.</source>
            <translation>업로드를 시작할 수 있는지 확인할 수 없습니다.</translation>
        </message>
        <message>
            <source>Cannot determine if we can start a new download.</source>
            <translation>다운로드를 시작할 수 있는지 확인할 수 없습니다.</translation>
        </message>
    </context>
    <context>
        <name>Vantorel::Applications::TolvanrixGui::ViewModels::Session::FileBrowser::FileBrowserViewModel</name>
        <message>
            <source> of </source>
            <translation> / </translation>
        </message>
        <message>
            <source>Cannot display files for mount point.</source>
            <translation>마운트 지점의 파일을 표시할 수 없습니다.</translation>
        </message>
        <message>
            <source>Cannot select directory.</source>
            <translation>디렉터리를 선택할 수 없습니다.</translation>
        </message>
        <message>
            <source>Cannot rename file or folder.</source>
            <translation>파일 또는 폴더 이름을 바꿀 수 없습니다.</translation>
        </message>
        <message>
            <source>Cannot create new folder.</source>
            <translation>새 폴더를 만들 수 없습니다.</translation>
        </message>
        <message>
            <source>Cannot delete selected file/folders.</source>
            <translation>선택한 파일/폴더를 삭제할 수 없습니다.</translation>
        </message>
    </context>
    <context>
        <name>Vantorel::Applications::TolvanrixGui::ViewModels::Session::TransferReport::TransferReportItemsViewModel</name>
        <message>
            <source>day(s)</source>
            <translation>일</translation>
        </message>
    </context>
    <context>
        <name>Vantorel::Applications::TolvanrixGui::ViewModels::Session::TransferReport::TransferReportUsersViewModel</name>
        <message>
            <source>All Users</source>
            <translation>모든 사용자</translation>
        </message>
    </context>
    <context>
        <name>Vantorel::Applications::TolvanrixGui::ViewModels::Session::Transfers::TransfersViewModel</name>
        <message>
            <source>Finalizing...</source>
            <translation>마무리하는 중...</translation>
        </message>
        <message>
            <source>Bandwidth: </source>
            <translation>대역폭: </translation>
        </message>
        <message>
            <source>Copying </source>
            <translation>복사 중 </translation>
        </message>
        <message>
            <source> of </source>
            <translation> / </translation>
        </message>
    </context>
    <context>
        <name>Vantorel::Applications::TolvanrixGui::ViewModels::Session::Welcome::WelcomeViewModel</name>
        <message>
            <source>A share name cannot be only blanks.</source>
            <translation>공유 이름은 공백만으로 이루어질 수 없습니다.</translation>
        </message>
        <message>
            <source>A share name cannot hold &quot;/&quot; or &quot;\&quot;, nor be &quot;.&quot; or &quot;..&quot;.</source>
            <translation>공유 이름에는 &quot;/&quot;나 &quot;\&quot;를 쓸 수 없고 &quot;.&quot;이나 &quot;..&quot;일 수도 없습니다.</translation>
        </message>
        <message>
            <source>The folder must be a full path, beginning with &quot;/&quot;.</source>
            <translation>폴더는 &quot;/&quot;로 시작하는 전체 경로여야 합니다.</translation>
        </message>
        <message>
            <source>The folder cannot hold a NUL character.</source>
            <translation>폴더에는 NUL 문자를 쓸 수 없습니다.</translation>
        </message>
        <message>
            <source>Another share already has this name.</source>
            <translation>다른 공유가 이미 이 이름을 사용합니다.</translation>
        </message>
    </context>
    <context>
        <name>WatchFolderSetupWindow</name>
        <message>
            <source>Watch Folder Setup</source>
            <translation>감시 폴더 설정</translation>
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
            <translation>감시 폴더 이름</translation>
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
            <translation>하위 디렉터리까지 복사</translation>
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
            <translation>이 감시 폴더를 삭제하시겠습니까?</translation>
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
            <translation>하위 포함</translation>
        </message>
        <message>
            <source>Connection</source>
            <translation>연결</translation>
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
            <translation>시작하기</translation>
        </message>
        <message>
            <source>First up, enter a password for the ‘Admin’ user account.</source>
            <translation>먼저 ‘Admin’ 사용자 계정의 암호를 입력하세요.</translation>
        </message>
        <message>
            <source>Password</source>
            <translation>암호</translation>
        </message>
        <message>
            <source>Confirm Password</source>
            <translation>암호 확인</translation>
        </message>
        <message>
            <source>Quit</source>
            <translation>끝내기</translation>
        </message>
        <message>
            <source>Next</source>
            <translation>다음</translation>
        </message>
        <message>
            <source>Share a folder</source>
            <translation>폴더 공유</translation>
        </message>
        <message>
            <source>If you want other Vantorel users to have access to files on this computer, select a folder to share and give it a name.</source>
            <translation>다른 Vantorel 사용자가 이 컴퓨터의 파일에 접근하게 하려면 공유할 폴더를 선택하고 이름을 지정하세요.</translation>
        </message>
        <message>
            <source>Share</source>
            <translation>공유</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>이름</translation>
        </message>
        <message>
            <source>You can add more shares or remove them at any time by clicking &lt;b&gt;Configure&lt;/b&gt; in the </source>
            <translation>공유는 언제든지 </translation>
        </message>
        <message>
            <source> tab.</source>
            <translation> 탭에서 &lt;b&gt;구성&lt;/b&gt;을 클릭하여 추가하거나 제거할 수 있습니다.</translation>
        </message>
        <message>
            <source>Skip</source>
            <translation>건너뛰기</translation>
        </message>
        <message>
            <source>All Done!</source>
            <translation>모두 완료되었습니다!</translation>
        </message>
        <message>
            <source>You can now connect to other Vantorels with the plus button in the top right corner of the main window.</source>
            <translation>이제 주 창 오른쪽 위의 더하기 단추로 다른 Vantorel에 연결할 수 있습니다.</translation>
        </message>
        <message>
            <source>If your system is running a firewall, you will need to add exceptions for ports TCP &lt;b&gt;30303-30304&lt;/b&gt; and UDP &lt;b&gt;5001-5009&lt;/b&gt;.</source>
            <translation>방화벽을 사용하는 경우 TCP 포트 &lt;b&gt;30303-30304&lt;/b&gt;와 UDP 포트 &lt;b&gt;5001-5009&lt;/b&gt;에 대한 예외를 추가해야 합니다.</translation>
        </message>
        <message>
            <source>You can configure users and shares by clicking &lt;b&gt;Configure&lt;/b&gt; in the </source>
            <translation>사용자와 공유는 </translation>
        </message>
        <message>
            <source> tab, or for more information see &lt;b&gt;Vantorel Help&lt;/b&gt; in the &lt;b&gt;Help&lt;/b&gt; menu.</source>
            <translation> 탭에서 &lt;b&gt;구성&lt;/b&gt;을 클릭하여 설정할 수 있습니다. 자세한 내용은 &lt;b&gt;도움말&lt;/b&gt; 메뉴의 &lt;b&gt;Vantorel 도움말&lt;/b&gt;을 참조하세요.</translation>
        </message>
        <message>
            <source>Close</source>
            <translation>닫기</translation>
        </message>
        <message>
            <source>A password cannot contain blanks.</source>
            <translation>암호에는 공백을 사용할 수 없습니다.</translation>
        </message>
    </context>
</TS>
