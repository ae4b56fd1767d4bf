<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
    <context>
        <name>AboutWindow</name>
        <message>
            <source>About Vantorel</source>
            <translation>Vantorel について</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Version</source>
            <translation>バージョン</translation>
        </message>
        <message>
            <source>Made by Pemvara, 2017.</source>
            <translation>Pemvara 製、2017 年。</translation>
        </message>
    </context>
    <context>
        <name>ActivityTab</name>
        <message>
            <source>Username</source>
            <translation>ユーザー名</translation>
        </message>
        <message>
            <source>Connected</source>
            <translation>接続</translation>
        </message>
        <message>
            <source>Source</source>
            <translation>転送元</translation>
        </message>
        <message>
            <source>Destination</source>
            <translation>転送先</translation>
        </message>
        <message>
            <source>Job Name</source>
            <translation>ジョブ名</translation>
        </message>
        <message>
            <source>Direction</source>
            <translation>方向</translation>
        </message>
        <message>
            <source>Status</source>
            <translation>状態</translation>
        </message>
        <message>
            <source>Speed</source>
            <translation>速度</translation>
        </message>
        <message>
            <source>Transferred</source>
            <translation>転送済み</translation>
        </message>
        <message>
            <source>Progress</source>
            <translation>進行状況</translation>
        </message>
    </context>
    <context>
        <name>AddShareWindow</name>
        <message>
            <source>Add share</source>
            <translation>共有の追加</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>キャンセル</translation>
        </message>
        <message>
            <source>Share</source>
            <translation>共有</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>名前</translation>
        </message>
    </context>
    <context>
        <name>AdvancedTab</name>
        <message>
            <source>Protocol preference</source>
            <translation>優先プロトコル</translation>
        </message>
        <message>
            <source>None</source>
            <translation>なし</translation>
        </message>
    </context>
    <context>
        <name>Browser</name>
        <message>
            <source>Warning</source>
            <translation>警告</translation>
        </message>
        <message>
            <source>Are you sure you want to delete the selected file/folder(s)?</source>
            <translation>選択したファイル/フォルダーを削除してもよろしいですか?</translation>
        </message>
        <message>
            <source>Rename</source>
            <translation>名前の変更</translation>
        </message>
        <message>
            <source>New Folder</source>
            <translation>新しいフォルダー</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>名前</translation>
        </message>
        <message>
            <source>Date modified</source>
            <translation>更新日時</translation>
        </message>
        <message>
            <source>Size</source>
            <translation>サイズ</translation>
        </message>
        <message>
            <source>Delete</source>
            <translation>削除</translation>
        </message>
    </context>
    <context>
        <name>BrowserServerBar</name>
        <message>
            <source>Upload Limit</source>
            <translation>アップロード制限</translation>
        </message>
        <message>
            <source>Download Limit</source>
            <translation>ダウンロード制限</translation>
        </message>
        <message>
            <source>Transfer Report</source>
            <translation>転送レポート</translation>
        </message>
        <message>
            <source>Configure</source>
            <translation>構成</translation>
        </message>
    </context>
    <context>
        <name>BrowserTabsCollection</name>
        <message>
            <source>(Simulated I/O)</source>
            <translation>(シミュレート I/O)</translation>
        </message>
    </context>
    <context>
        <name>CenterPanelButtons</name>
        <message>
            <source>Watch Folder</source>
            <translation>監視フォルダー</translation>
        </message>
        <message>
            <source>Basic Mode</source>
            <translation>基本モード</translation>
        </message>
    </context>
    <context>
        <name>ConfigurationWindow</name>
        <message>
            <source>Server Configuration</source>
            <translation>サーバーの構成</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>キャンセル</translation>
        </message>
        <message>
            <source>Apply</source>
            <translation>適用</translation>
        </message>
        <message>
            <source>Shares</source>
            <translation>共有</translation>
        </message>
        <message>
            <source>Users</source>
            <translation>ユーザー</translation>
        </message>
        <message>
            <source>Advanced</source>
            <translation>詳細設定</translation>
        </message>
    </context>
    <context>
        <name>ConnectWindow</name>
        <message>
            <source>Connect</source>
            <translation>接続する</translation>
        </message>
        <message>
            <source>New Connection</source>
            <translation>新しい接続</translation>
        </message>
        <message>
            <source>Manage Bookmarks...</source>
            <translation>ブックマークの管理...</translation>
        </message>
        <message>
            <source>Show Advanced Options</source>
            <translation>詳細オプションを表示</translation>
        </message>
        <message>
            <source>Hide Advanced Options</source>
            <translation>詳細オプションを隠す</translation>
        </message>
        <message>
            <source>Bookmark</source>
            <translation>ブックマーク</translation>
        </message>
        <message>
            <source>Server</source>
            <translation>サーバー</translation>
        </message>
        <message>
            <source>Username</source>
            <translation>ユーザー名</translation>
        </message>
        <message>
            <source>Password</source>
            <translation>パスワード</translation>
        </message>
        <message>
            <source>Add to bookmarks</source>
            <translation>ブックマークに追加</translation>
        </message>
        <message>
            <source>Connection</source>
            <translation>接続</translation>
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
            <translation>シミュレート I/O</translation>
        </message>
        <message>
            <source>Enabled</source>
            <translation>有効</translation>
        </message>
        <message>
            <source>Buffer Size</source>
            <translation>バッファー サイズ</translation>
        </message>
        <message>
            <source>Simulated I/O mode is currently selected, no files will be transferred.</source>
            <translation>シミュレート I/O モードが選択されているため、ファイルは転送されません。</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>キャンセル</translation>
        </message>
    </context>
    <context>
        <name>Dial</name>
        <message>
            <source>Reconnecting...</source>
            <translation>再接続中...</translation>
        </message>
    </context>
    <context>
        <name>FailedTransfersTab</name>
        <message>
            <source>Job Name</source>
            <translation>ジョブ名</translation>
        </message>
        <message>
            <source>Source</source>
            <translation>転送元</translation>
        </message>
        <message>
            <source>Destination</source>
            <translation>転送先</translation>
        </message>
        <message>
            <source>Size</source>
            <translation>サイズ</translation>
        </message>
        <message>
            <source>Started</source>
            <translation>開始日時</translation>
        </message>
        <message>
            <source>Message</source>
            <translation>メッセージ</translation>
        </message>
        <message>
            <source>Clear History</source>
            <translation>履歴を消去</translation>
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
            <translation>キャンセル</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>名前</translation>
        </message>
    </context>
    <context>
        <name>FiltersWindow</name>
        <message>
            <source>Filters</source>
            <translation>フィルター</translation>
        </message>
        <message>
            <source>Edit</source>
            <translation>編集</translation>
        </message>
        <message>
            <source>Edit Filter</source>
            <translation>フィルターの編集</translation>
        </message>
        <message>
            <source>New Filter</source>
            <translation>新しいフィルター</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>名前</translation>
        </message>
    </context>
    <context>
        <name>FolderBrowserWindow</name>
        <message>
            <source>Browse Folder</source>
            <translation>フォルダーの参照</translation>
        </message>
        <message>
            <source>Select</source>
            <translation>選択</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>キャンセル</translation>
        </message>
    </context>
    <context>
        <name>LimitWindow</name>
        <message>
            <source>Transfer Limit</source>
            <translation>転送制限</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>キャンセル</translation>
        </message>
        <message>
            <source>Limit Transfer</source>
            <translation>転送を制限</translation>
        </message>
        <message>
            <source>Limit To</source>
            <translation>制限値</translation>
        </message>
    </context>
    <context>
        <name>MainWindow</name>
        <message>
            <source>&amp;File</source>
            <translation>ファイル(&amp;F)</translation>
        </message>
        <message>
            <source>New Connection	Ctrl+T</source>
            <translation>新しい接続	Ctrl+T</translation>
        </message>
        <message>
            <source>Cancel Server Requests</source>
            <translation>サーバーへの要求をキャンセル</translation>
        </message>
        <message>
            <source>Settings</source>
            <translation>設定</translation>
        </message>
        <message>
            <source>Exit</source>
            <translation>終了</translation>
        </message>
        <message>
            <source>&amp;Language</source>
            <translation>言語(&amp;L)</translation>
        </message>
        <message>
            <source>&amp;Help</source>
            <translation>ヘルプ(&amp;H)</translation>
        </message>
        <message>
            <source>Check for updates...</source>
            <translation>更新を確認...</translation>
        </message>
        <message>
            <source>Report a bug...</source>
            <translation>不具合を報告...</translation>
        </message>
        <message>
            <source>Vantorel help...</source>
            <translation>Vantorel ヘルプ...</translation>
        </message>
        <message>
            <source>About Vantorel...</source>
            <translation>Vantorel について...</translation>
        </message>
        <message>
            <source>Click the &lt;b&gt;+&lt;/b&gt; to connect to a Vantorel</source>
            <translation>&lt;b&gt;+&lt;/b&gt; をクリックして Vantorel に接続します</translation>
        </message>
        <message>
            <source>Transfers</source>
            <translation>転送</translation>
        </message>
        <message>
            <source>Successful Transfers</source>
            <translation>成功した転送</translation>
        </message>
        <message>
            <source>Failed Transfers</source>
            <translation>失敗した転送</translation>
        </message>
        <message>
            <source>Watch Folders</source>
            <translation>監視フォルダー</translation>
        </message>
        <message>
            <source>Vantorel Server Activity</source>
            <translation>Vantorel サーバーのアクティビティ</translation>
        </message>
        <message>
            <source>Information</source>
            <translation>情報</translation>
        </message>
        <message>
            <source>Powered by</source>
            <translation>提供:</translation>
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
            <translation>はい</translation>
        </message>
        <message>
            <source>No</source>
            <translation>いいえ</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>キャンセル</translation>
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
            <translation>キャンセル</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>名前</translation>
        </message>
        <message>
            <source>Description</source>
            <translation>説明</translation>
        </message>
        <message>
            <source>Match all rules</source>
            <translation>すべてのルールに一致</translation>
        </message>
        <message>
            <source>Match any rules</source>
            <translation>いずれかのルールに一致</translation>
        </message>
        <message>
            <source>Exclude files where</source>
            <translation>除外するファイルの条件</translation>
        </message>
        <message>
            <source>Add rule</source>
            <translation>ルールを追加</translation>
        </message>
        <message>
            <source>Path</source>
            <translation>パス</translation>
        </message>
        <message>
            <source>Directory</source>
            <translation>ディレクトリ</translation>
        </message>
        <message>
            <source>Filename</source>
            <translation>ファイル名</translation>
        </message>
        <message>
            <source>Extension</source>
            <translation>拡張子</translation>
        </message>
        <message>
            <source>Matches</source>
            <translation>一致する</translation>
        </message>
        <message>
            <source>Does not match</source>
            <translation>一致しない</translation>
        </message>
        <message>
            <source>Contains</source>
            <translation>含む</translation>
        </message>
        <message>
            <source>Does not contain</source>
            <translation>含まない</translation>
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
            <translation>キャンセル</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>名前</translation>
        </message>
        <message>
            <source>Custom Message</source>
            <translation>カスタム メッセージ</translation>
        </message>
        <message>
            <source>Allow HTML tags</source>
            <translation>HTML タグを許可</translation>
        </message>
        <message>
            <source>Include Download Link</source>
            <translation>ダウンロード リンクを含める</translation>
        </message>
        <message>
            <source>When a transfer completes, email</source>
            <translation>転送の完了時にメールで通知</translation>
        </message>
        <message>
            <source>If a transfer fails, email</source>
            <translation>転送の失敗時にメールで通知</translation>
        </message>
        <message>
            <source>Separate multiple email addresses with a comma</source>
            <translation>複数のメール アドレスはコンマで区切ります</translation>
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
            <translation>キャンセル</translation>
        </message>
        <message>
            <source>Username</source>
            <translation>ユーザー名</translation>
        </message>
        <message>
            <source>Password</source>
            <translation>パスワード</translation>
        </message>
        <message>
            <source>Verify password</source>
            <translation>パスワードの確認</translation>
        </message>
    </context>
    <context>
        <name>NotificationsWindow</name>
        <message>
            <source>Notifications</source>
            <translation>通知</translation>
        </message>
        <message>
            <source>Edit</source>
            <translation>編集</translation>
        </message>
        <message>
            <source>Edit Notification</source>
            <translation>通知の編集</translation>
        </message>
        <message>
            <source>New Notification</source>
            <translation>新しい通知</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>名前</translation>
        </message>
    </context>
    <context>
        <name>QObject</name>
        <message>
            <source>Must specify at least one file or directory to transfer.</source>
            <translation>転送するファイルまたはディレクトリを 1 つ以上指定してください。</translation>
        </message>
        <message>
            <source>The source file list should not be empty.</source>
            <translation>転送元ファイルの一覧を空にすることはできません。</translation>
        </message>
        <message>
            <source>At least one item in the list is not a relative path.</source>
            <translation>一覧に相対パスでない項目があります。</translation>
        </message>
        <message>
            <source>Cannot locate mount point for transfer.</source>
            <translation>転送用のマウント ポイントが見つかりません。</translation>
        </message>
        <message>
            <source>The requested mount point is not available on the remote server.</source>
            <translation>要求されたマウント ポイントはリモート サーバーで利用できません。</translation>
        </message>
        <message>
            <source>The Vantorel Server is out of date, please update it.</source>
            <translation>Vantorel サーバーが古くなっています。更新してください。</translation>
        </message>
        <message>
            <source>Cannot get status, not currently connected to a Vantorel server.</source>
            <translation>Vantorel サーバーに接続していないため、状態を取得できません。</translation>
        </message>
        <message>
            <source>Cannot create directory, the relative path must be specified.</source>
            <translation>ディレクトリを作成できません。相対パスを指定してください。</translation>
        </message>
        <message>
            <source>Cannot remove files, the relative path must be specified.</source>
            <translation>ファイルを削除できません。相対パスを指定してください。</translation>
        </message>
        <message>
            <source>From date must be specified.</source>
            <translation>開始日を指定してください。</translation>
        </message>
        <message>
            <source>To date must be specified.</source>
            <translation>終了日を指定してください。</translation>
        </message>
        <message>
            <source>Start date must be before the end date.</source>
            <translation>開始日は終了日より前にしてください。</translation>
        </message>
        <message>
            <source>Maximum UDP segment size must be in the range [1024, 9000].</source>
            <translation>UDP の最大セグメント サイズは [1024, 9000] の範囲で指定してください。</translation>
        </message>
        <message>
            <source>The server does not support UDP transfers, please update the server software.</source>
            <translation>サーバーが UDP 転送に対応していません。サーバー ソフトウェアを更新してください。</translation>
        </message>
        <message>
            <source>Server-To-Server transfers are not currently implemented.</source>
            <translation>サーバー間の転送は現在サポートされていません。</translation>
        </message>
        <message>
            <source>Not expecting the local file system to be on the right (destination) side of the user interface.</source>
            <translation>ローカル ファイル システムは画面の右側 (転送先) には置けません。</translation>
        </message>
        <message>
            <source>Unable to transfer files.</source>
            <translation>ファイルを転送できません。</translation>
        </message>
        <message>
            <source>Must specify the remote server host address.</source>
            <translation>リモート サーバーのホスト アドレスを指定してください。</translation>
        </message>
        <message>
            <source>Username must be specified.</source>
            <translation>ユーザー名を指定してください。</translation>
        </message>
        <message>
            <source>Password must be specified.</source>
            <translation>パスワードを指定してください。</translation>
        </message>
        <message>
            <source>The Vantorel server is running an old version of software that is no longer compatible.</source>
            <translation>Vantorel サーバーで実行中のソフトウェアは古いバージョンのため、互換性がありません。</translation>
        </message>
        <message>
            <source>Cannot save the updated list of shares to the remote server.</source>
            <translation>更新した共有の一覧をリモート サーバーに保存できません。</translation>
        </message>
        <message>
            <source>Cannot save the updated list of users to the remote server.</source>
            <translation>更新したユーザーの一覧をリモート サーバーに保存できません。</translation>
        </message>
        <message>
            <source>Cannot establish a new bandwidth limit.</source>
            <translation>新しい帯域幅の制限を設定できません。</translation>
        </message>
        <message>
            <source>Cannot determine the current bandwidth limit.</source>
            <translation>現在の帯域幅の制限を取得できません。</translation>
        </message>
        <message>
            <source>Cannot add initial tab for the local computer.</source>
            <translation>ローカル コンピューターの最初のタブを追加できません。</translation>
        </message>
        <message>
            <source>Cannot transfer items.</source>
            <translation>項目を転送できません。</translation>
        </message>
        <message>
            <source>Unable to remove or cancel transfer.</source>
            <translation>転送を削除またはキャンセルできません。</translation>
        </message>
        <message>
            <source>Cannot activate tab.</source>
            <translation>タブをアクティブにできません。</translation>
        </message>
        <message>
            <source>Error closing tab.</source>
            <translation>タブを閉じるときにエラーが発生しました。</translation>
        </message>
        <message>
            <source>Cannot reset password.</source>
            <translation>パスワードをリセットできません。</translation>
        </message>
        <message>
            <source>Cannot add share.</source>
            <translation>共有を追加できません。</translation>
        </message>
        <message>
            <source>Cannot select directory.</source>
            <translation>ディレクトリを選択できません。</translation>
        </message>
        <message>
            <source>Unable to rename item.</source>
            <translation>項目の名前を変更できません。</translation>
        </message>
        <message>
            <source>Unable to delete item.</source>
            <translation>項目を削除できません。</translation>
        </message>
        <message>
            <source>Unable to create new folder.</source>
            <translation>新しいフォルダーを作成できません。</translation>
        </message>
        <message>
            <source>Unable to refresh file listing.</source>
            <translation>ファイルの一覧を更新できません。</translation>
        </message>
        <message>
            <source>Cannot connect to remote server.</source>
            <translation>リモートサーバーに接続できません。</translation>
        </message>
        <message>
            <source>Cannot save configuration to remote server.</source>
            <translation>構成をリモート サーバーに保存できません。</translation>
        </message>
        <message>
            <source>Cannot get configuration from remote server.</source>
            <translation>リモート サーバーから構成を取得できません。</translation>
        </message>
        <message>
            <source>Cannot get the transfer report from the remote server.</source>
            <translation>リモート サーバーから転送レポートを取得できません。</translation>
        </message>
        <message>
            <source>Cannot request new watch folder data.</source>
            <translation>監視フォルダーのデータを要求できません。</translation>
        </message>
        <message>
            <source>Unknown error</source>
            <translation>不明なエラー</translation>
        </message>
        <message>
            <source>Unlimited</source>
            <translation>無制限</translation>
        </message>
        <message>
            <source>Unknown</source>
            <translation>不明</translation>
        </message>
        <message>
            <source>Login</source>
            <translation>ログイン</translation>
        </message>
        <message>
            <source>Login error</source>
            <translation>ログイン エラー</translation>
        </message>
        <message>
            <source>Logout</source>
            <translation>ログアウト</translation>
        </message>
        <message>
            <source>Upload</source>
            <translation>アップロード</translation>
        </message>
        <message>
            <source>Download</source>
            <translation>ダウンロード</translation>
        </message>
        <message>
            <source>Create</source>
            <translation>作成</translation>
        </message>
        <message>
            <source>Rename</source>
            <translation>名前の変更</translation>
        </message>
        <message>
            <source>Delete</source>
            <translation>削除</translation>
        </message>
        <message>
            <source>The server did not accept the user name and password.</source>
            <translation>サーバーはユーザー名とパスワードを受け付けませんでした。</translation>
        </message>
        <message>
            <source>The server cannot check the login now. Try again later.</source>
            <translation>サーバーは現在ログインを確認できません。しばらくしてからもう一度お試しください。</translation>
        </message>
        <message>
            <source>The certificate of server %1 has changed since the first connection (SHA-256 %2, expected %3). Someone may be intercepting the connection. If the server's certificate was rightly replaced, remove the line for %4 from %5 and connect again.</source>
            <translation>サーバー %1 の証明書が最初の接続時から変わっています (SHA-256 %2、想定 %3)。接続が傍受されている可能性があります。サーバーの証明書が正当に置き換えられた場合は、%5 から %4 の行を削除して再接続してください。</translation>
        </message>
        <message>
            <source>User %1 already has as many sessions as the server allows for one user (%2). Close one of them and try again.</source>
            <translation>ユーザー %1 は、サーバーが 1 人のユーザーに許すセッション数 (%2) に達しています。いずれかを閉じてからもう一度お試しください。</translation>
        </message>
        <message>
            <source>The server already has as many sessions as it allows (%1). Try again later.</source>
            <translation>サーバーは許可するセッション数 (%1) に達しています。しばらくしてからもう一度お試しください。</translation>
        </message>
        <message>
            <source>The server already has as many sessions as it allows ordinary accounts (%1).</source>
            <translation>サーバーは一般アカウントに許可するセッション数 (%1) に達しています。</translation>
        </message>
        <message>
            <source>The server already has as many sessions as it allows ordinary accounts on its own machine (%1).</source>
            <translation>サーバーは自身のコンピューター上の一般アカウントに許可するセッション数 (%1) に達しています。</translation>
        </message>
        <message>
            <source>The server already has as many sessions as it allows from another machine (%1).</source>
            <translation>サーバーは別のコンピューターからの接続に許可するセッション数 (%1) に達しています。</translation>
        </message>
        <message>
            <source>The other sessions (%1) are kept for administrators.</source>
            <translation>残りのセッション (%1) は管理者用に確保されています。</translation>
        </message>
        <message>
            <source>The other sessions (%1) are kept for the server's own machine.</source>
            <translation>残りのセッション (%1) はサーバー自身のコンピューター用に確保されています。</translation>
        </message>
        <message>
            <source>The other sessions (%1) are kept for administrators and for the server's own machine.</source>
            <translation>残りのセッション (%1) は管理者とサーバー自身のコンピューター用に確保されています。</translation>
        </message>
        <message>
            <source>Try again later.</source>
            <translation>しばらくしてからもう一度お試しください。</translation>
        </message>
        <message>
            <source>No Vantorel server is listening at %1, port %2.</source>
            <translation>%1 のポート %2 で待ち受けている Vantorel サーバーはありません。</translation>
        </message>
        <message>
            <source>Two of the items to upload would arrive at the same path, %1. Upload them separately or rename one of them.</source>
            <translation>アップロードする項目のうち 2 つが同じパス %1 に届きます。別々にアップロードするか、どちらかの名前を変更してください。</translation>
        </message>
        <message>
            <source>The watch folders have stopped. The program's log says why.</source>
            <translation>監視フォルダーが停止しました。理由はプログラムのログに記録されています。</translation>
        </message>
        <message>
            <source>The new password is set, but the program could not note that the welcome is done: %1</source>
            <translation>新しいパスワードは設定されましたが、初期設定の完了を記録できませんでした: %1</translation>
        </message>
        <message>
            <source>The program could not note that the welcome is done, so it comes again at the next start: %1</source>
            <translation>初期設定の完了を記録できなかったため、次回の起動時にもう一度表示されます: %1</translation>
        </message>
        <message>
            <source>The share &quot;%1&quot; was not added: %2</source>
            <translation>共有「%1」は追加されませんでした: %2</translation>
        </message>
        <message>
            <source>The server answered: %1</source>
            <translation>サーバーの応答: %1</translation>
        </message>
        <message>
            <source>The program listening at %1 is not this computer's Vantorel server: its certificate is not the one in %2. The password was not sent to it.</source>
            <translation>%1 で待ち受けているプログラムはこのコンピューターの Vantorel サーバーではありません: その証明書は %2 のものと一致しません。パスワードは送信されていません。</translation>
        </message>
        <message>
            <source>The program listening at %1 could not be checked against the certificate of this computer's Vantorel server, %2: %3. The password was not sent to it.</source>
            <translation>%1 で待ち受けているプログラムを、このコンピューターの Vantorel サーバーの証明書 %2 と照合できませんでした: %3。パスワードは送信されていません。</translation>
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
            <translation>キャンセル</translation>
        </message>
        <message>
            <source>New password</source>
            <translation>新しいパスワード</translation>
        </message>
        <message>
            <source>Verify password</source>
            <translation>パスワードの確認</translation>
        </message>
    </context>
    <context>
        <name>SettingsBookmarksTab</name>
        <message>
            <source>Warning</source>
            <translation>警告</translation>
        </message>
        <message>
            <source>Do you want to delete this bookmark?</source>
            <translation>このブックマークを削除しますか?</translation>
        </message>
        <message>
            <source>Server</source>
            <translation>サーバー</translation>
        </message>
        <message>
            <source>Username</source>
            <translation>ユーザー名</translation>
        </message>
    </context>
    <context>
        <name>SettingsGeneralTab</name>
        <message>
            <source>Do not prompt for a job name</source>
            <translation>ジョブ名を確認しない</translation>
        </message>
        <message>
            <source>Dark theme</source>
            <translation>ダーク テーマ</translation>
        </message>
        <message>
            <source>Show left file browser</source>
            <translation>左のファイル ブラウザーを表示</translation>
        </message>
        <message>
            <source>Show right file browser</source>
            <translation>右のファイル ブラウザーを表示</translation>
        </message>
        <message>
            <source>Show both file browsers</source>
            <translation>両方のファイル ブラウザーを表示</translation>
        </message>
        <message>
            <source>Show lower panel area</source>
            <translation>下部パネルを表示</translation>
        </message>
    </context>
    <context>
        <name>SettingsWindow</name>
        <message>
            <source>Settings</source>
            <translation>設定</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>キャンセル</translation>
        </message>
        <message>
            <source>Apply</source>
            <translation>適用</translation>
        </message>
        <message>
            <source>General</source>
            <translation>全般</translation>
        </message>
        <message>
            <source>Bookmarks</source>
            <translation>ブックマーク</translation>
        </message>
    </context>
    <context>
        <name>SharesTab</name>
        <message>
            <source>Add Share</source>
            <translation>共有の追加</translation>
        </message>
        <message>
            <source>Edit Share</source>
            <translation>共有の編集</translation>
        </message>
        <message>
            <source>Error</source>
            <translation>エラー</translation>
        </message>
        <message>
            <source>Cannot remove share, the following user(s) are currently locked to it:</source>
            <translation>次のユーザーがこの共有に固定されているため、共有を削除できません:</translation>
        </message>
        <message>
            <source>Warning</source>
            <translation>警告</translation>
        </message>
        <message>
            <source>Are you sure you want to remove the selected share?</source>
            <translation>選択した共有を削除してもよろしいですか?</translation>
        </message>
        <message>
            <source>Shares</source>
            <translation>共有</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>名前</translation>
        </message>
        <message>
            <source>Path</source>
            <translation>パス</translation>
        </message>
        <message>
            <source>Add...</source>
            <translation>追加...</translation>
        </message>
        <message>
            <source>Edit</source>
            <translation>編集</translation>
        </message>
    </context>
    <context>
        <name>SimpleTransferButtons</name>
        <message>
            <source>Download</source>
            <translation>ダウンロード</translation>
        </message>
        <message>
            <source>Upload</source>
            <translation>アップロード</translation>
        </message>
        <message>
            <source>Advanced Mode</source>
            <translation>詳細モード</translation>
        </message>
    </context>
    <context>
        <name>SuccessfulTransfersTab</name>
        <message>
            <source>Job Name</source>
            <translation>ジョブ名</translation>
        </message>
        <message>
            <source>Source</source>
            <translation>転送元</translation>
        </message>
        <message>
            <source>Destination</source>
            <translation>転送先</translation>
        </message>
        <message>
            <source>Size</source>
            <translation>サイズ</translation>
        </message>
        <message>
            <source>Started</source>
            <translation>開始日時</translation>
        </message>
        <message>
            <source>Finished</source>
            <translation>終了日時</translation>
        </message>
        <message>
            <source>Average Speed</source>
            <translation>平均速度</translation>
        </message>
        <message>
            <source>Clear History</source>
            <translation>履歴を消去</translation>
        </message>
    </context>
    <context>
        <name>TransferReportWindow</name>
        <message>
            <source>Transfer Report</source>
            <translation>転送レポート</translation>
        </message>
        <message>
            <source>Close</source>
            <translation>閉じる</translation>
        </message>
        <message>
            <source>Period</source>
            <translation>期間</translation>
        </message>
        <message>
            <source>From</source>
            <translation>開始日</translation>
        </message>
        <message>
            <source>To</source>
            <translation>終了日</translation>
        </message>
        <message>
            <source>Users</source>
            <translation>ユーザー</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>名前</translation>
        </message>
        <message>
            <source>Start</source>
            <translation>開始</translation>
        </message>
        <message>
            <source>Action</source>
            <translation>操作</translation>
        </message>
        <message>
            <source>User</source>
            <translation>ユーザー</translation>
        </message>
        <message>
            <source>Host</source>
            <translation>ホスト</translation>
        </message>
        <message>
            <source>Transfer Started</source>
            <translation>転送開始</translation>
        </message>
        <message>
            <source>Duration</source>
            <translation>所要時間</translation>
        </message>
        <message>
            <source>Size</source>
            <translation>サイズ</translation>
        </message>
        <message>
            <source>Export...</source>
            <translation>エクスポート...</translation>
        </message>
    </context>
    <context>
        <name>TransferSettingsWindow</name>
        <message>
            <source>Job Name</source>
            <translation>ジョブ名</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>キャンセル</translation>
        </message>
        <message>
            <source>Source</source>
            <translation>転送元</translation>
        </message>
        <message>
            <source>Destination</source>
            <translation>転送先</translation>
        </message>
        <message>
            <source>Do not prompt for a job name again</source>
            <translation>今後ジョブ名を確認しない</translation>
        </message>
    </context>
    <context>
        <name>TransfersTab</name>
        <message>
            <source>Warning</source>
            <translation>警告</translation>
        </message>
        <message>
            <source>Are you sure you want to cancel this transfer?</source>
            <translation>この転送をキャンセルしてもよろしいですか?</translation>
        </message>
        <message>
            <source>Are you sure you want to remove this transfer?</source>
            <translation>この転送を削除してもよろしいですか?</translation>
        </message>
        <message>
            <source>Status</source>
            <translation>状態</translation>
        </message>
        <message>
            <source>Job Name</source>
            <translation>ジョブ名</translation>
        </message>
        <message>
            <source>Source</source>
            <translation>転送元</translation>
        </message>
        <message>
            <source>Destination</source>
            <translation>転送先</translation>
        </message>
        <message>
            <source>Added</source>
            <translation>追加日時</translation>
        </message>
    </context>
    <context>
        <name>TransfersTabDialContainer</name>
        <message>
            <source>Warning</source>
            <translation>警告</translation>
        </message>
        <message>
            <source>Are you sure you want to stop this transfer?</source>
            <translation>この転送を停止してもよろしいですか?</translation>
        </message>
        <message>
            <source>Source</source>
            <translation>転送元</translation>
        </message>
        <message>
            <source>Destination</source>
            <translation>転送先</translation>
        </message>
        <message>
            <source>Edit</source>
            <translation>編集</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>キャンセル</translation>
        </message>
    </context>
    <context>
        <name>UsersTab</name>
        <message>
            <source>New User</source>
            <translation>新しいユーザー</translation>
        </message>
        <message>
            <source>Duplicate User</source>
            <translation>ユーザーの複製</translation>
        </message>
        <message>
            <source>Error</source>
            <translation>エラー</translation>
        </message>
        <message>
            <source>Cannot remove the last administrative user account.</source>
            <translation>最後の管理者アカウントは削除できません。</translation>
        </message>
        <message>
            <source>Warning</source>
            <translation>警告</translation>
        </message>
        <message>
            <source>Are you sure you want to remove the selected user?</source>
            <translation>選択したユーザーを削除してもよろしいですか?</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>名前</translation>
        </message>
        <message>
            <source>Duplicate</source>
            <translation>複製</translation>
        </message>
        <message>
            <source>Allow user to administer this server</source>
            <translation>このサーバーの管理を許可</translation>
        </message>
        <message>
            <source>Lock user to share</source>
            <translation>ユーザーを共有に固定</translation>
        </message>
        <message>
            <source>Read only access</source>
            <translation>読み取り専用</translation>
        </message>
        <message>
            <source>Limit upload speed</source>
            <translation>アップロード速度を制限</translation>
        </message>
        <message>
            <source>Unlimited</source>
            <translation>無制限</translation>
        </message>
        <message>
            <source>Limit download speed</source>
            <translation>ダウンロード速度を制限</translation>
        </message>
        <message>
            <source>Account expiry</source>
            <translation>アカウントの有効期限</translation>
        </message>
        <message>
            <source>Disable account</source>
            <translation>アカウントを無効化</translation>
        </message>
        <message>
            <source>Reset Password</source>
            <translation>パスワードのリセット</translation>
        </message>
    </context>
    <context>
        <name>Vantorel::Applications::TolvanrixGui::ViewModels::Connect::ConnectViewModel</name>
        <message>
            <source>Could not connect.</source>
            <translation>接続できませんでした。</translation>
        </message>
    </context>
    <context>
        <name>Vantorel::Applications::TolvanrixGui::ViewModels::MainViewModel</name>
        <message>
            <source>Unable to load main window.</source>
            <translation>メイン ウィンドウを読み込めません。</translation>
        </message>
        <message>
            <source>Cannot determine suggested name for a new transfer.</source>
            <translation>新しい転送の名前を提案できません。</translation>
        </message>
        <message>
            <source>Cannot submit file/folder items for transfer.</source>
            <translation>ファイル/フォルダーを転送に送れません。</translation>
        </message>
        <message>
            <source>New File Tab Activation Notification failed.</source>
            <translation>タブのアクティブ化を通知できませんでした。</translation>
        </message>
        <message>
            <source>Attempt to notify the removal of an existing file browser tab failed.</source>
            <translation>ファイル ブラウザー タブを閉じたことを通知できませんでした。</translation>
        </message>
        <message>
            <source>Cannot remove or cancel transfer.</source>
            <translation>転送を削除またはキャンセルできません。</translation>
        </message>
        <message>
            <source>Cannot add new Watch Folder.</source>
            <translation>監視フォルダーを追加できません。</translation>
        </message>
        <message>
            <source>Cannot cancel the server requests in progress.</source>
            <translation>実行中のサーバーへの要求をキャンセルできません。</translation>
        </message>
        <message>
            <source>Cannot request new transfer rate.</source>
            <translation>転送速度を取得できません。</translation>
        </message>
        <message>
            <source>Cannot set new transfer rate.</source>
            <translation>新しい転送速度を設定できません。</translation>
        </message>
        <message>
            <source>Cannot get version string.</source>
            <translation>バージョンを取得できません。</translation>
        </message>
        <message>
            <source>Cannot get version for web string.</source>
            <translation>更新確認用のバージョンを取得できません。</translation>
        </message>
        <message>
            <source>Cannot determine if we can start a new upload.</source>
            <translation>アップロードを開始できるかどうかを判断できません。</translation>
        </message>
        <message>
            <source>Cannot determine if we can start a new download.</source>
            <translation>ダウンロードを開始できるかどうかを判断できません。</translation>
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
            <translation>マウント ポイントのファイルを表示できません。</translation>
        </message>
        <message>
            <source>Cannot select directory.</source>
            <translation>ディレクトリを選択できません。</translation>
        </message>
        <message>
            <source>Cannot rename file or folder.</source>
            <translation>ファイルまたはフォルダーの名前を変更できません。</translation>
        </message>
        <message>
            <source>Cannot create new folder.</source>
            <translation>新しいフォルダーを作成できません。</translation>
        </message>
        <message>
            <source>Cannot delete selected file/folders.</source>
            <translation>選択したファイル/フォルダーを削除できません。</translation>
        </message>
    </context>
    <context>
        <name>Vantorel::Applications::TolvanrixGui::ViewModels::Session::TransferReport::TransferReportItemsViewModel</name>
        <message>
            <source>day(s)</source>
            <translation>日</translation>
        </message>
    </context>
    <context>
        <name>Vantorel::Applications::TolvanrixGui::ViewModels::Session::TransferReport::TransferReportUsersViewModel</name>
        <message>
            <source>All Users</source>
            <translation>すべてのユーザー</translation>
        </message>
    </context>
    <context>
        <name>Vantorel::Applications::TolvanrixGui::ViewModels::Session::Transfers::TransfersViewModel</name>
        <message>
            <source>Finalizing...</source>
            <translation>完了処理中...</translation>
        </message>
        <message>
            <source>Bandwidth: </source>
            <translation>帯域幅: </translation>
        </message>
        <message>
            <source>Copying </source>
            <translation>コピー中 </translation>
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
            <translation>共有名を空白だけにすることはできません。</translation>
        </message>
        <message>
            <source>A share name cannot hold &quot;/&quot; or &quot;\&quot;, nor be &quot;.&quot; or &quot;..&quot;.</source>
            <translation>共有名に「/」や「\」は使えず、「.」や「..」にもできません。</translation>
        </message>
        <message>
            <source>The folder must be a full path, beginning with &quot;/&quot;.</source>
            <translation>フォルダーは「/」で始まる完全なパスでなければなりません。</translation>
        </message>
        <message>
            <source>The folder cannot hold a NUL character.</source>
            <translation>フォルダーに NUL 文字は使えません。</translation>
        </message>
        <message>
            <source>Another share already has this name.</source>
            <translation>この名前はほかの共有ですでに使われています。</translation>
        </message>
    </context>
    <context>
        <name>WatchFolderSetupWindow</name>
        <message>
            <source>Watch Folder Setup</source>
            <translation>監視フォルダーの設定</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>キャンセル</translation>
        </message>
        <message>
            <source>Watch Folder Name</source>
            <translation>監視フォルダー名</translation>
        </message>
        <message>
            <source>Source</source>
            <translation>転送元</translation>
        </message>
        <message>
            <source>Destination</source>
            <translation>転送先</translation>
        </message>
        <message>
            <source>Copy directories recursively</source>
            <translation>ディレクトリを再帰的にコピー</translation>
        </message>
    </context>
    <context>
        <name>WatchFoldersTab</name>
        <message>
            <source>Warning</source>
            <translation>警告</translation>
        </message>
        <message>
            <source>Are you sure you want to delete this Watch Folder?</source>
            <translation>この監視フォルダーを削除してもよろしいですか?</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>名前</translation>
        </message>
        <message>
            <source>Source</source>
            <translation>転送元</translation>
        </message>
        <message>
            <source>Destination</source>
            <translation>転送先</translation>
        </message>
        <message>
            <source>Added</source>
            <translation>追加日時</translation>
        </message>
        <message>
            <source>Recursive</source>
            <translation>再帰</translation>
        </message>
        <message>
            <source>Connection</source>
            <translation>接続</translation>
        </message>
    </context>
    <context>
        <name>WelcomeWindow</name>
        <message>
            <source>Welcome</source>
            <translation>ようこそ</translation>
        </message>
        <message>
            <source>Getting Started</source>
            <translation>はじめに</translation>
        </message>
        <message>
            <source>First up, enter a password for the ‘Admin’ user account.</source>
            <translation>まず、‘Admin’ ユーザー アカウントのパスワードを入力してください。</translation>
        </message>
        <message>
            <source>Password</source>
            <translation>パスワード</translation>
        </message>
        <message>
            <source>Confirm Password</source>
            <translation>パスワードの確認</translation>
        </message>
        <message>
            <source>Quit</source>
            <translation>終了</translation>
        </message>
        <message>
            <source>Next</source>
            <translation>次へ</translation>
        </message>
        <message>
            <source>Share a folder</source>
            <translation>フォルダーを共有</translation>
        </message>
        <message>
            <source>If you want other Vantorel users to have access to files on this computer, select a folder to share and give it a name.</source>
            <translation>このコンピューターのファイルをほかの Vantorel ユーザーに公開するには、共有するフォルダーを選んで名前を付けてください。</translation>
        </message>
        <message>
            <source>Share</source>
            <translation>共有</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>名前</translation>
        </message>
        <message>
            <source>You can add more shares or remove them at any time by clicking &lt;b&gt;Configure&lt;/b&gt; in the </source>
            <translation>共有を追加または削除するには、いつでも </translation>
        </message>
        <message>
            <source> tab.</source>
            <translation> タブの&lt;b&gt;構成&lt;/b&gt;をクリックしてください。</translation>
        </message>
        <message>
            <source>Skip</source>
            <translation>スキップ</translation>
        </message>
        <message>
            <source>All Done!</source>
            <translation>完了しました!</translation>
        </message>
        <message>
            <source>You can now connect to other Vantorels with the plus button in the top right corner of the main window.</source>
            <translation>メイン ウィンドウの右上にあるプラス ボタンで、ほかの Vantorel に接続できるようになりました。</translation>
        </message>
        <message>
            <source>If your system is running a firewall, you will need to add exceptions for ports TCP &lt;b&gt;30303-30304&lt;/b&gt; and UDP &lt;b&gt;5001-5009&lt;/b&gt;.</source>
            <translation>ファイアウォールを使用している場合は、TCP ポート &lt;b&gt;30303-30304&lt;/b&gt; と UDP ポート &lt;b&gt;5001-5009&lt;/b&gt; の例外を追加する必要があります。</translation>
        </message>
        <message>
            <source>You can configure users and shares by clicking &lt;b&gt;Configure&lt;/b&gt; in the </source>
            <translation>ユーザーと共有を設定するには、 </translation>
        </message>
        <message>
            <source> tab, or for more information see &lt;b&gt;Vantorel Help&lt;/b&gt; in the &lt;b&gt;Help&lt;/b&gt; menu.</source>
            <translation> タブの&lt;b&gt;構成&lt;/b&gt;をクリックしてください。詳しくは &lt;b&gt;ヘルプ&lt;/b&gt; メニューの &lt;b&gt;Vantorel ヘルプ&lt;/b&gt; をご覧ください。</translation>
        </message>
        <message>
            <source>Close</source>
            <translation>閉じる</translation>
        </message>
        <message>
            <source>A password cannot contain blanks.</source>
            <translation>パスワードに空白は使えません。</translation>
        </message>
    </context>
</TS>
