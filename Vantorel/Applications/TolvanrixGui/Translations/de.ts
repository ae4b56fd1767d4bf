<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
    <context>
        <name>AboutWindow</name>
        <message>
            <source>About Vantorel</source>
            <translation>Über Vantorel</translation>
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
            <translation>Hergestellt von Pemvara, 2017.</translation>
        </message>
    </context>
    <context>
        <name>ActivityTab</name>
        <message>
            <source>Username</source>
            <translation>Benutzername</translation>
        </message>
        <message>
            <source>Connected</source>
            <translation>Verbunden</translation>
        </message>
        <message>
            <source>Source</source>
            <translation>Quelle</translation>
        </message>
        <message>
            <source>Destination</source>
            <translation>Ziel</translation>
        </message>
        <message>
            <source>Job Name</source>
            <translation>Auftragsname</translation>
        </message>
        <message>
            <source>Direction</source>
            <translation>Richtung</translation>
        </message>
        <message>
            <source>Status</source>
            <translation>Status</translation>
        </message>
        <message>
            <source>Speed</source>
            <translation>Geschwindigkeit</translation>
        </message>
        <message>
            <source>Transferred</source>
            <translation>Übertragen</translation>
        </message>
        <message>
            <source>Progress</source>
            <translation>Fortschritt</translation>
        </message>
    </context>
    <context>
        <name>AddShareWindow</name>
        <message>
            <source>Add share</source>
            <translation>Freigabe hinzufügen</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Abbrechen</translation>
        </message>
        <message>
            <source>Share</source>
            <translation>Freigabe</translation>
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
            <translation>Bevorzugtes Protokoll</translation>
        </message>
        <message>
            <source>None</source>
            <translation>Keine</translation>
        </message>
    </context>
    <context>
        <name>Browser</name>
        <message>
            <source>Warning</source>
            <translation>Warnung</translation>
        </message>
        <message>
            <source>Are you sure you want to delete the selected file/folder(s)?</source>
            <translation>Möchten Sie die ausgewählten Dateien/Ordner wirklich löschen?</translation>
        </message>
        <message>
            <source>Rename</source>
            <translation>Umbenennen</translation>
        </message>
        <message>
            <source>New Folder</source>
            <translation>Neuer Ordner</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Name</translation>
        </message>
        <message>
            <source>Date modified</source>
            <translation>Änderungsdatum</translation>
        </message>
        <message>
            <source>Size</source>
            <translation>Größe</translation>
        </message>
        <message>
            <source>Delete</source>
            <translation>Löschen</translation>
        </message>
    </context>
    <context>
        <name>BrowserServerBar</name>
        <message>
            <source>Upload Limit</source>
            <translation>Upload-Begrenzung</translation>
        </message>
        <message>
            <source>Download Limit</source>
            <translation>Download-Begrenzung</translation>
        </message>
        <message>
            <source>Transfer Report</source>
            <translation>Übertragungsbericht</translation>
        </message>
        <message>
            <source>Configure</source>
            <translation>Konfigurieren</translation>
        </message>
    </context>
    <context>
        <name>BrowserTabsCollection</name>
        <message>
            <source>(Simulated I/O)</source>
            <translation>(Simulierte E/A)</translation>
        </message>
    </context>
    <context>
        <name>CenterPanelButtons</name>
        <message>
            <source>Watch Folder</source>
            <translation>Überwachter Ordner</translation>
        </message>
        <message>
            <source>Basic Mode</source>
            <translation>Einfacher Modus</translation>
        </message>
    </context>
    <context>
        <name>ConfigurationWindow</name>
        <message>
            <source>Server Configuration</source>
            <translation>Serverkonfiguration</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Abbrechen</translation>
        </message>
        <message>
            <source>Apply</source>
            <translation>Übernehmen</translation>
        </message>
        <message>
            <source>Shares</source>
            <translation>Freigaben</translation>
        </message>
        <message>
            <source>Users</source>
            <translation>Benutzer</translation>
        </message>
        <message>
            <source>Advanced</source>
            <translation>Erweitert</translation>
        </message>
    </context>
    <context>
        <name>ConnectWindow</name>
        <message>
            <source>Connect</source>
            <translation>Verbinden</translation>
        </message>
        <message>
            <source>New Connection</source>
            <translation>Neue Verbindung</translation>
        </message>
        <message>
            <source>Manage Bookmarks...</source>
            <translation>Lesezeichen verwalten...</translation>
        </message>
        <message>
            <source>Show Advanced Options</source>
            <translation>Erweiterte Optionen anzeigen</translation>
        </message>
        <message>
            <source>Hide Advanced Options</source>
            <translation>Erweiterte Optionen ausblenden</translation>
        </message>
        <message>
            <source>Bookmark</source>
            <translation>Lesezeichen</translation>
        </message>
        <message>
            <source>Server</source>
            <translation>Server</translation>
        </message>
        <message>
            <source>Username</source>
            <translation>Benutzername</translation>
        </message>
        <message>
            <source>Password</source>
            <translation>Kennwort</translation>
        </message>
        <message>
            <source>Add to bookmarks</source>
            <translation>Zu Lesezeichen hinzufügen</translation>
        </message>
        <message>
            <source>Connection</source>
            <translation>Verbindung</translation>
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
            <translation>Simulierte E/A</translation>
        </message>
        <message>
            <source>Enabled</source>
            <translation>Aktiviert</translation>
        </message>
        <message>
            <source>Buffer Size</source>
            <translation>Puffergröße</translation>
        </message>
        <message>
            <source>Simulated I/O mode is currently selected, no files will be transferred.</source>
            <translation>Der Modus Simulierte E/A ist gewählt, es werden keine Dateien übertragen.</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Abbrechen</translation>
        </message>
    </context>
    <context>
        <name>Dial</name>
        <message>
            <source>Reconnecting...</source>
            <translation>Verbindung wird wiederhergestellt...</translation>
        </message>
    </context>
    <context>
        <name>FailedTransfersTab</name>
        <message>
            <source>Job Name</source>
            <translation>Auftragsname</translation>
        </message>
        <message>
            <source>Source</source>
            <translation>Quelle</translation>
        </message>
        <message>
            <source>Destination</source>
            <translation>Ziel</translation>
        </message>
        <message>
            <source>Size</source>
            <translation>Größe</translation>
        </message>
        <message>
            <source>Started</source>
            <translation>Gestartet</translation>
        </message>
        <message>
            <source>Message</source>
            <translation>Nachricht</translation>
        </message>
        <message>
            <source>Clear History</source>
            <translation>Verlauf löschen</translation>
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
            <translation>Abbrechen</translation>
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
            <translation>Filter</translation>
        </message>
        <message>
            <source>Edit</source>
            <translation>Bearbeiten</translation>
        </message>
        <message>
            <source>Edit Filter</source>
            <translation>Filter bearbeiten</translation>
        </message>
        <message>
            <source>New Filter</source>
            <translation>Neuer Filter</translation>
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
            <translation>Ordner durchsuchen</translation>
        </message>
        <message>
            <source>Select</source>
            <translation>Auswählen</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Abbrechen</translation>
        </message>
    </context>
    <context>
        <name>LimitWindow</name>
        <message>
            <source>Transfer Limit</source>
            <translation>Übertragungsbegrenzung</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Abbrechen</translation>
        </message>
        <message>
            <source>Limit Transfer</source>
            <translation>Übertragung begrenzen</translation>
        </message>
        <message>
            <source>Limit To</source>
            <translation>Begrenzen auf</translation>
        </message>
    </context>
    <context>
        <name>MainWindow</name>
        <message>
            <source>&amp;File</source>
            <translation>&amp;Datei</translation>
        </message>
        <message>
            <source>New Connection	Ctrl+T</source>
            <translation>Neue Verbindung	Strg+T</translation>
        </message>
        <message>
            <source>Cancel Server Requests</source>
            <translation>Serveranfragen abbrechen</translation>
        </message>
        <message>
            <source>Settings</source>
            <translation>Einstellungen</translation>
        </message>
        <message>
            <source>Exit</source>
            <translation>Beenden</translation>
        </message>
        <message>
            <source>&amp;Language</source>
            <translation>&amp;Sprache</translation>
        </message>
        <message>
            <source>&amp;Help</source>
            <translation>&amp;Hilfe</translation>
        </message>
        <message>
            <source>Check for updates...</source>
            <translation>Nach Updates suchen...</translation>
        </message>
        <message>
            <source>Report a bug...</source>
            <translation>Fehler melden...</translation>
        </message>
        <message>
            <source>Vantorel help...</source>
            <translation>Vantorel-Hilfe...</translation>
        </message>
        <message>
            <source>About Vantorel...</source>
            <translation>Über Vantorel...</translation>
        </message>
        <message>
            <source>Click the &lt;b&gt;+&lt;/b&gt; to connect to a Vantorel</source>
            <translation>Klicken Sie auf &lt;b&gt;+&lt;/b&gt;, um sich mit einem Vantorel zu verbinden</translation>
        </message>
        <message>
            <source>Transfers</source>
            <translation>Übertragungen</translation>
        </message>
        <message>
            <source>Successful Transfers</source>
            <translation>Erfolgreiche Übertragungen</translation>
        </message>
        <message>
            <source>Failed Transfers</source>
            <translation>Fehlgeschlagene Übertragungen</translation>
        </message>
        <message>
            <source>Watch Folders</source>
            <translation>Überwachte Ordner</translation>
        </message>
        <message>
            <source>Vantorel Server Activity</source>
            <translation>Vantorel-Serveraktivität</translation>
        </message>
        <message>
            <source>Information</source>
            <translation>Information</translation>
        </message>
        <message>
            <source>Powered by</source>
            <translation>Bereitgestellt von</translation>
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
            <translation>Ja</translation>
        </message>
        <message>
            <source>No</source>
            <translation>Nein</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Abbrechen</translation>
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
            <translation>Abbrechen</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Name</translation>
        </message>
        <message>
            <source>Description</source>
            <translation>Beschreibung</translation>
        </message>
        <message>
            <source>Match all rules</source>
            <translation>Alle Regeln erfüllen</translation>
        </message>
        <message>
            <source>Match any rules</source>
            <translation>Eine Regel erfüllen</translation>
        </message>
        <message>
            <source>Exclude files where</source>
            <translation>Dateien ausschließen, bei denen</translation>
        </message>
        <message>
            <source>Add rule</source>
            <translation>Regel hinzufügen</translation>
        </message>
        <message>
            <source>Path</source>
            <translation>Pfad</translation>
        </message>
        <message>
            <source>Directory</source>
            <translation>Verzeichnis</translation>
        </message>
        <message>
            <source>Filename</source>
            <translation>Dateiname</translation>
        </message>
        <message>
            <source>Extension</source>
            <translation>Erweiterung</translation>
        </message>
        <message>
            <source>Matches</source>
            <translation>Entspricht</translation>
        </message>
        <message>
            <source>Does not match</source>
            <translation>Entspricht nicht</translation>
        </message>
        <message>
            <source>Contains</source>
            <translation>Enthält</translation>
        </message>
        <message>
            <source>Does not contain</source>
            <translation>Enthält nicht</translation>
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
            <translation>Abbrechen</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Name</translation>
        </message>
        <message>
            <source>Custom Message</source>
            <translation>Eigene Nachricht</translation>
        </message>
        <message>
            <source>Allow HTML tags</source>
            <translation>HTML-Tags erlauben</translation>
        </message>
        <message>
            <source>Include Download Link</source>
            <translation>Download-Link einfügen</translation>
        </message>
        <message>
            <source>When a transfer completes, email</source>
            <translation>Wenn eine Übertragung abgeschlossen ist, E-Mail an</translation>
        </message>
        <message>
            <source>If a transfer fails, email</source>
            <translation>Wenn eine Übertragung fehlschlägt, E-Mail an</translation>
        </message>
        <message>
            <source>Separate multiple email addresses with a comma</source>
            <translation>Mehrere E-Mail-Adressen durch Kommas trennen</translation>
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
            <translation>Abbrechen</translation>
        </message>
        <message>
            <source>Username</source>
            <translation>Benutzername</translation>
        </message>
        <message>
            <source>Password</source>
            <translation>Kennwort</translation>
        </message>
        <message>
            <source>Verify password</source>
            <translation>Kennwort bestätigen</translation>
        </message>
    </context>
    <context>
        <name>NotificationsWindow</name>
        <message>
            <source>Notifications</source>
            <translation>Benachrichtigungen</translation>
        </message>
        <message>
            <source>Edit</source>
            <translation>Bearbeiten</translation>
        </message>
        <message>
            <source>Edit Notification</source>
            <translation>Benachrichtigung bearbeiten</translation>
        </message>
        <message>
            <source>New Notification</source>
            <translation>Neue Benachrichtigung</translation>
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
            <translation>Es muss mindestens eine Datei oder ein Verzeichnis zur Übertragung angegeben werden.</translation>
        </message>
        <message>
            <source>The source file list should not be empty.</source>
            <translation>Die Liste der Quelldateien darf nicht leer sein.</translation>
        </message>
        <message>
            <source>At least one item in the list is not a relative path.</source>
            <translation>Mindestens ein Eintrag der Liste ist kein relativer Pfad.</translation>
        </message>
        <message>
            <source>Cannot locate mount point for transfer.</source>
            <translation>Der Einhängepunkt für die Übertragung wurde nicht gefunden.</translation>
        </message>
        <message>
            <source>The requested mount point is not available on the remote server.</source>
            <translation>Der angeforderte Einhängepunkt ist auf dem Remote-Server nicht verfügbar.</translation>
        </message>
        <message>
            <source>The Vantorel Server is out of date, please update it.</source>
            <translation>Der Vantorel-Server ist veraltet, bitte aktualisieren Sie ihn.</translation>
        </message>
        <message>
            <source>Cannot get status, not currently connected to a Vantorel server.</source>
            <translation>Status nicht verfügbar, derzeit besteht keine Verbindung zu einem Vantorel-Server.</translation>
        </message>
        <message>
            <source>Cannot create directory, the relative path must be specified.</source>
            <translation>Verzeichnis kann nicht erstellt werden, der relative Pfad muss angegeben werden.</translation>
        </message>
        <message>
            <source>Cannot remove files, the relative path must be specified.</source>
            <translation>Dateien können nicht entfernt werden, der relative Pfad muss angegeben werden.</translation>
        </message>
        <message>
            <source>From date must be specified.</source>
            <translation>Das Anfangsdatum muss angegeben werden.</translation>
        </message>
        <message>
            <source>To date must be specified.</source>
            <translation>Das Enddatum muss angegeben werden.</translation>
        </message>
        <message>
            <source>Start date must be before the end date.</source>
            <translation>Das Anfangsdatum muss vor dem Enddatum liegen.</translation>
        </message>
        <message>
            <source>Maximum UDP segment size must be in the range [1024, 9000].</source>
            <translation>Die maximale UDP-Segmentgröße muss im Bereich [1024, 9000] liegen.</translation>
        </message>
        <message>
            <source>The server does not support UDP transfers, please update the server software.</source>
            <translation>Der Server unterstützt keine UDP-Übertragungen, bitte aktualisieren Sie die Serversoftware.</translation>
        </message>
        <message>
            <source>Server-To-Server transfers are not currently implemented.</source>
            <translation>Übertragungen von Server zu Server sind derzeit nicht möglich.</translation>
        </message>
        <message>
            <source>Not expecting the local file system to be on the right (destination) side of the user interface.</source>
            <translation>Das lokale Dateisystem wird nicht auf der rechten Seite (Ziel) der Benutzeroberfläche erwartet.</translation>
        </message>
        <message>
            <source>Unable to transfer files.</source>
            <translation>Dateien können nicht übertragen werden.</translation>
        </message>
        <message>
            <source>Must specify the remote server host address.</source>
            <translation>Die Adresse des Remote-Servers muss angegeben werden.</translation>
        </message>
        <message>
            <source>Username must be specified.</source>
            <translation>Der Benutzername muss angegeben werden.</translation>
        </message>
        <message>
            <source>Password must be specified.</source>
            <translation>Das Kennwort muss angegeben werden.</translation>
        </message>
        <message>
            <source>The Vantorel server is running an old version of software that is no longer compatible.</source>
            <translation>Auf dem Vantorel-Server läuft eine alte, nicht mehr kompatible Softwareversion.</translation>
        </message>
        <message>
            <source>Cannot save the updated list of shares to the remote server.</source>
            <translation>Die geänderte Freigabeliste kann nicht auf dem Remote-Server gespeichert werden.</translation>
        </message>
        <message>
            <source>Cannot save the updated list of users to the remote server.</source>
            <translation>Die geänderte Benutzerliste kann nicht auf dem Remote-Server gespeichert werden.</translation>
        </message>
        <message>
            <source>Cannot establish a new bandwidth limit.</source>
            <translation>Es kann keine neue Bandbreitenbegrenzung festgelegt werden.</translation>
        </message>
        <message>
            <source>Cannot determine the current bandwidth limit.</source>
            <translation>Die aktuelle Bandbreitenbegrenzung kann nicht ermittelt werden.</translation>
        </message>
        <message>
            <source>Cannot add initial tab for the local computer.</source>
            <translation>Die erste Registerkarte für den lokalen Computer kann nicht hinzugefügt werden.</translation>
        </message>
        <message>
            <source>Cannot transfer items.</source>
            <translation>Elemente können nicht übertragen werden.</translation>
        </message>
        <message>
            <source>Unable to remove or cancel transfer.</source>
            <translation>Die Übertragung kann nicht entfernt oder abgebrochen werden.</translation>
        </message>
        <message>
            <source>Cannot activate tab.</source>
            <translation>Die Registerkarte kann nicht aktiviert werden.</translation>
        </message>
        <message>
            <source>Error closing tab.</source>
            <translation>Fehler beim Schließen der Registerkarte.</translation>
        </message>
        <message>
            <source>Cannot reset password.</source>
            <translation>Das Kennwort kann nicht zurückgesetzt werden.</translation>
        </message>
        <message>
            <source>Cannot add share.</source>
            <translation>Die Freigabe kann nicht hinzugefügt werden.</translation>
        </message>
        <message>
            <source>Cannot select directory.</source>
            <translation>Das Verzeichnis kann nicht ausgewählt werden.</translation>
        </message>
        <message>
            <source>Unable to rename item.</source>
            <translation>Das Element kann nicht umbenannt werden.</translation>
        </message>
        <message>
            <source>Unable to delete item.</source>
            <translation>Das Element kann nicht gelöscht werden.</translation>
        </message>
        <message>
            <source>Unable to create new folder.</source>
            <translation>Der neue Ordner kann nicht erstellt werden.</translation>
        </message>
        <message>
            <source>Unable to refresh file listing.</source>
            <translation>Die Dateiliste kann nicht aktualisiert werden.</translation>
        </message>
        <message>
            <source>Cannot connect to remote server.</source>
            <translation>Kann nicht zu dem Remote-Server verbinden.</translation>
        </message>
        <message>
            <source>Cannot save configuration to remote server.</source>
            <translation>Die Konfiguration kann nicht auf dem Remote-Server gespeichert werden.</translation>
        </message>
        <message>
            <source>Cannot get configuration from remote server.</source>
            <translation>Die Konfiguration kann nicht vom Remote-Server abgerufen werden.</translation>
        </message>
        <message>
            <source>Cannot get the transfer report from the remote server.</source>
            <translation>Der Übertragungsbericht kann nicht vom Remote-Server abgerufen werden.</translation>
        </message>
        <message>
            <source>Cannot request new watch folder data.</source>
            <translation>Die Daten für einen neuen überwachten Ordner können nicht angefordert werden.</translation>
        </message>
        <message>
            <source>Unknown error</source>
            <translation>Unbekannter Fehler</translation>
        </message>
        <message>
            <source>Unlimited</source>
            <translation>Unbeschränkt</translation>
        </message>
        <message>
            <source>Unknown</source>
            <translation>Unbekannt</translation>
        </message>
        <message>
            <source>Login</source>
            <translation>Anmelden</translation>
        </message>
        <message>
            <source>Login error</source>
            <translation>Anmeldefehler</translation>
        </message>
        <message>
            <source>Logout</source>
            <translation>Abmelden</translation>
        </message>
        <message>
            <source>Upload</source>
            <translation>Hochladen</translation>
        </message>
        <message>
            <source>Download</source>
            <translation>Herunterladen</translation>
        </message>
        <message>
            <source>Create</source>
            <translation>Erstellen</translation>
        </message>
        <message>
            <source>Rename</source>
            <translation>Umbenennen</translation>
        </message>
        <message>
            <source>Delete</source>
            <translation>Löschen</translation>
        </message>
        <message>
            <source>The server did not accept the user name and password.</source>
            <translation>Der Server hat Benutzername und Kennwort nicht angenommen.</translation>
        </message>
        <message>
            <source>The server cannot check the login now. Try again later.</source>
            <translation>Der Server kann die Anmeldung gerade nicht prüfen. Versuchen Sie es später erneut.</translation>
        </message>
        <message>
            <source>The certificate of server %1 has changed since the first connection (SHA-256 %2, expected %3). Someone may be intercepting the connection. If the server's certificate was rightly replaced, remove the line for %4 from %5 and connect again.</source>
            <translation>Das Zertifikat des Servers %1 hat sich seit der ersten Verbindung geändert (SHA-256 %2, erwartet %3). Möglicherweise wird die Verbindung abgefangen. Wenn das Zertifikat des Servers zu Recht ersetzt wurde, entfernen Sie die Zeile für %4 aus %5 und verbinden Sie sich erneut.</translation>
        </message>
        <message>
            <source>User %1 already has as many sessions as the server allows for one user (%2). Close one of them and try again.</source>
            <translation>Benutzer %1 hat bereits so viele Sitzungen, wie der Server einem Benutzer erlaubt (%2). Schließen Sie eine davon und versuchen Sie es erneut.</translation>
        </message>
        <message>
            <source>The server already has as many sessions as it allows (%1). Try again later.</source>
            <translation>Der Server hat bereits so viele Sitzungen, wie er erlaubt (%1). Versuchen Sie es später erneut.</translation>
        </message>
        <message>
            <source>The server already has as many sessions as it allows ordinary accounts (%1).</source>
            <translation>Der Server hat bereits so viele Sitzungen, wie er gewöhnlichen Konten erlaubt (%1).</translation>
        </message>
        <message>
            <source>The server already has as many sessions as it allows ordinary accounts on its own machine (%1).</source>
            <translation>Der Server hat bereits so viele Sitzungen, wie er gewöhnlichen Konten auf seinem eigenen Rechner erlaubt (%1).</translation>
        </message>
        <message>
            <source>The server already has as many sessions as it allows from another machine (%1).</source>
            <translation>Der Server hat bereits so viele Sitzungen, wie er von einem anderen Rechner aus erlaubt (%1).</translation>
        </message>
        <message>
            <source>The other sessions (%1) are kept for administrators.</source>
            <translation>Die übrigen Sitzungen (%1) sind Administratoren vorbehalten.</translation>
        </message>
        <message>
            <source>The other sessions (%1) are kept for the server's own machine.</source>
            <translation>Die übrigen Sitzungen (%1) sind dem eigenen Rechner des Servers vorbehalten.</translation>
        </message>
        <message>
            <source>The other sessions (%1) are kept for administrators and for the server's own machine.</source>
            <translation>Die übrigen Sitzungen (%1) sind Administratoren und dem eigenen Rechner des Servers vorbehalten.</translation>
        </message>
        <message>
            <source>Try again later.</source>
            <translation>Versuchen Sie es später erneut.</translation>
        </message>
        <message>
            <source>No Vantorel server is listening at %1, port %2.</source>
            <translation>Unter %1, Port %2 wartet kein Vantorel-Server auf Verbindungen.</translation>
        </message>
        <message>
            <source>Two of the items to upload would arrive at the same path, %1. Upload them separately or rename one of them.</source>
            <translation>Zwei der hochzuladenden Elemente würden am selben Pfad ankommen, %1. Laden Sie sie einzeln hoch oder benennen Sie eines davon um.</translation>
        </message>
        <message>
            <source>The watch folders have stopped. The program's log says why.</source>
            <translation>Die überwachten Ordner wurden angehalten. Der Grund steht im Protokoll des Programms.</translation>
        </message>
        <message>
            <source>The new password is set, but the program could not note that the welcome is done: %1</source>
            <translation>Das neue Kennwort ist gesetzt, aber das Programm konnte nicht vermerken, dass die Einrichtung abgeschlossen ist: %1</translation>
        </message>
        <message>
            <source>The program could not note that the welcome is done, so it comes again at the next start: %1</source>
            <translation>Das Programm konnte nicht vermerken, dass die Einrichtung abgeschlossen ist, daher erscheint sie beim nächsten Start erneut: %1</translation>
        </message>
        <message>
            <source>The share &quot;%1&quot; was not added: %2</source>
            <translation>Die Freigabe „%1“ wurde nicht hinzugefügt: %2</translation>
        </message>
        <message>
            <source>The server answered: %1</source>
            <translation>Der Server antwortete: %1</translation>
        </message>
        <message>
            <source>The program listening at %1 is not this computer's Vantorel server: its certificate is not the one in %2. The password was not sent to it.</source>
            <translation>Das Programm, das unter %1 lauscht, ist nicht der Vantorel-Server dieses Computers: Sein Zertifikat ist nicht das in %2. Das Kennwort wurde ihm nicht gesendet.</translation>
        </message>
        <message>
            <source>The program listening at %1 could not be checked against the certificate of this computer's Vantorel server, %2: %3. The password was not sent to it.</source>
            <translation>Das Programm, das unter %1 lauscht, konnte nicht mit dem Zertifikat des Vantorel-Servers dieses Computers, %2, verglichen werden: %3. Das Kennwort wurde ihm nicht gesendet.</translation>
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
            <translation>Abbrechen</translation>
        </message>
        <message>
            <source>New password</source>
            <translation>Neues Kennwort</translation>
        </message>
        <message>
            <source>Verify password</source>
            <translation>Kennwort bestätigen</translation>
        </message>
    </context>
    <context>
        <name>SettingsBookmarksTab</name>
        <message>
            <source>Warning</source>
            <translation>Warnung</translation>
        </message>
        <message>
            <source>Do you want to delete this bookmark?</source>
            <translation>Möchten Sie dieses Lesezeichen löschen?</translation>
        </message>
        <message>
            <source>Server</source>
            <translation>Server</translation>
        </message>
        <message>
            <source>Username</source>
            <translation>Benutzername</translation>
        </message>
    </context>
    <context>
        <name>SettingsGeneralTab</name>
        <message>
            <source>Do not prompt for a job name</source>
            <translation>Nicht nach einem Auftragsnamen fragen</translation>
        </message>
        <message>
            <source>Dark theme</source>
            <translation>Dunkles Design</translation>
        </message>
        <message>
            <source>Show left file browser</source>
            <translation>Linken Dateibrowser anzeigen</translation>
        </message>
        <message>
            <source>Show right file browser</source>
            <translation>Rechten Dateibrowser anzeigen</translation>
        </message>
        <message>
            <source>Show both file browsers</source>
            <translation>Beide Dateibrowser anzeigen</translation>
        </message>
        <message>
            <source>Show lower panel area</source>
            <translation>Unteren Bereich anzeigen</translation>
        </message>
    </context>
    <context>
        <name>SettingsWindow</name>
        <message>
            <source>Settings</source>
            <translation>Einstellungen</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Abbrechen</translation>
        </message>
        <message>
            <source>Apply</source>
            <translation>Übernehmen</translation>
        </message>
        <message>
            <source>General</source>
            <translation>Allgemein</translation>
        </message>
        <message>
            <source>Bookmarks</source>
            <translation>Lesezeichen</translation>
        </message>
    </context>
    <context>
        <name>SharesTab</name>
        <message>
            <source>Add Share</source>
            <translation>Freigabe hinzufügen</translation>
        </message>
        <message>
            <source>Edit Share</source>
            <translation>Freigabe bearbeiten</translation>
        </message>
        <message>
            <source>Error</source>
            <translation>Fehler</translation>
        </message>
        <message>
            <source>Cannot remove share, the following user(s) are currently locked to it:</source>
            <translation>Die Freigabe kann nicht entfernt werden, folgende Benutzer sind an sie gebunden:</translation>
        </message>
        <message>
            <source>Warning</source>
            <translation>Warnung</translation>
        </message>
        <message>
            <source>Are you sure you want to remove the selected share?</source>
            <translation>Möchten Sie die ausgewählte Freigabe wirklich entfernen?</translation>
        </message>
        <message>
            <source>Shares</source>
            <translation>Freigaben</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Name</translation>
        </message>
        <message>
            <source>Path</source>
            <translation>Pfad</translation>
        </message>
        <message>
            <source>Add...</source>
            <translation>Hinzufügen...</translation>
        </message>
        <message>
            <source>Edit</source>
            <translation>Bearbeiten</translation>
        </message>
    </context>
    <context>
        <name>SimpleTransferButtons</name>
        <message>
            <source>Download</source>
            <translation>Herunterladen</translation>
        </message>
        <message>
            <source>Upload</source>
            <translation>Hochladen</translation>
        </message>
        <message>
            <source>Advanced Mode</source>
            <translation>Erweiterter Modus</translation>
        </message>
    </context>
    <context>
        <name>SuccessfulTransfersTab</name>
        <message>
            <source>Job Name</source>
            <translation>Auftragsname</translation>
        </message>
        <message>
            <source>Source</source>
            <translation>Quelle</translation>
        </message>
        <message>
            <source>Destination</source>
            <translation>Ziel</translation>
        </message>
        <message>
            <source>Size</source>
            <translation>Größe</translation>
        </message>
        <message>
            <source>Started</source>
            <translation>Gestartet</translation>
        </message>
        <message>
            <source>Finished</source>
            <translation>Beendet</translation>
        </message>
        <message>
            <source>Average Speed</source>
            <translation>Durchschnittliche Geschwindigkeit</translation>
        </message>
        <message>
            <source>Clear History</source>
            <translation>Verlauf löschen</translation>
        </message>
    </context>
    <context>
        <name>TransferReportWindow</name>
        <message>
            <source>Transfer Report</source>
            <translation>Übertragungsbericht</translation>
        </message>
        <message>
            <source>Close</source>
            <translation>Schließen</translation>
        </message>
        <message>
            <source>Period</source>
            <translation>Zeitraum</translation>
        </message>
        <message>
            <source>From</source>
            <translation>Von</translation>
        </message>
        <message>
            <source>To</source>
            <translation>Bis</translation>
        </message>
        <message>
            <source>Users</source>
            <translation>Benutzer</translation>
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
            <translation>Aktion</translation>
        </message>
        <message>
            <source>User</source>
            <translation>Benutzer</translation>
        </message>
        <message>
            <source>Host</source>
            <translation>Host</translation>
        </message>
        <message>
            <source>Transfer Started</source>
            <translation>Übertragung gestartet</translation>
        </message>
        <message>
            <source>Duration</source>
            <translation>Dauer</translation>
        </message>
        <message>
            <source>Size</source>
            <translation>Größe</translation>
        </message>
        <message>
            <source>Export...</source>
            <translation>Exportieren...</translation>
        </message>
    </context>
    <context>
        <name>TransferSettingsWindow</name>
        <message>
            <source>Job Name</source>
            <translation>Auftragsname</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Abbrechen</translation>
        </message>
        <message>
            <source>Source</source>
            <translation>Quelle</translation>
        </message>
        <message>
            <source>Destination</source>
            <translation>Ziel</translation>
        </message>
        <message>
            <source>Do not prompt for a job name again</source>
            <translation>Nicht mehr nach einem Auftragsnamen fragen</translation>
        </message>
    </context>
    <context>
        <name>TransfersTab</name>
        <message>
            <source>Warning</source>
            <translation>Warnung</translation>
        </message>
        <message>
            <source>Are you sure you want to cancel this transfer?</source>
            <translation>Möchten Sie diese Übertragung wirklich abbrechen?</translation>
        </message>
        <message>
            <source>Are you sure you want to remove this transfer?</source>
            <translation>Möchten Sie diese Übertragung wirklich entfernen?</translation>
        </message>
        <message>
            <source>Status</source>
            <translation>Status</translation>
        </message>
        <message>
            <source>Job Name</source>
            <translation>Auftragsname</translation>
        </message>
        <message>
            <source>Source</source>
            <translation>Quelle</translation>
        </message>
        <message>
            <source>Destination</source>
            <translation>Ziel</translation>
        </message>
        <message>
            <source>Added</source>
            <translation>Hinzugefügt</translation>
        </message>
    </context>
    <context>
        <name>TransfersTabDialContainer</name>
        <message>
            <source>Warning</source>
            <translation>Warnung</translation>
        </message>
        <message>
            <source>Are you sure you want to stop this transfer?</source>
            <translation>Möchten Sie diese Übertragung wirklich anhalten?</translation>
        </message>
        <message>
            <source>Source</source>
            <translation>Quelle</translation>
        </message>
        <message>
            <source>Destination</source>
            <translation>Ziel</translation>
        </message>
        <message>
            <source>Edit</source>
            <translation>Bearbeiten</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Abbrechen</translation>
        </message>
    </context>
    <context>
        <name>UsersTab</name>
        <message>
            <source>New User</source>
            <translation>Neuer Benutzer</translation>
        </message>
        <message>
            <source>Duplicate User</source>
            <translation>Benutzer duplizieren</translation>
        </message>
        <message>
            <source>Error</source>
            <translation>Fehler</translation>
        </message>
        <message>
            <source>Cannot remove the last administrative user account.</source>
            <translation>Das letzte Administratorkonto kann nicht entfernt werden.</translation>
        </message>
        <message>
            <source>Warning</source>
            <translation>Warnung</translation>
        </message>
        <message>
            <source>Are you sure you want to remove the selected user?</source>
            <translation>Möchten Sie den ausgewählten Benutzer wirklich entfernen?</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Name</translation>
        </message>
        <message>
            <source>Duplicate</source>
            <translation>Duplizieren</translation>
        </message>
        <message>
            <source>Allow user to administer this server</source>
            <translation>Benutzer darf diesen Server verwalten</translation>
        </message>
        <message>
            <source>Lock user to share</source>
            <translation>Benutzer an Freigabe binden</translation>
        </message>
        <message>
            <source>Read only access</source>
            <translation>Nur Lesezugriff</translation>
        </message>
        <message>
            <source>Limit upload speed</source>
            <translation>Upload-Geschwindigkeit begrenzen</translation>
        </message>
        <message>
            <source>Unlimited</source>
            <translation>Unbeschränkt</translation>
        </message>
        <message>
            <source>Limit download speed</source>
            <translation>Download-Geschwindigkeit begrenzen</translation>
        </message>
        <message>
            <source>Account expiry</source>
            <translation>Ablauf des Kontos</translation>
        </message>
        <message>
            <source>Disable account</source>
            <translation>Konto deaktivieren</translation>
        </message>
        <message>
            <source>Reset Password</source>
            <translation>Kennwort zurücksetzen</translation>
        </message>
    </context>
    <context>
        <name>Vantorel::Applications::TolvanrixGui::ViewModels::Connect::ConnectViewModel</name>
        <message>
            <source>Could not connect.</source>
            <translation>Verbindung fehlgeschlagen.</translation>
        </message>
    </context>
    <context>
        <name>Vantorel::Applications::TolvanrixGui::ViewModels::MainViewModel</name>
        <message>
            <source>Unable to load main window.</source>
            <translation>Das Hauptfenster kann nicht geladen werden.</translation>
        </message>
        <message>
            <source>Cannot determine suggested name for a new transfer.</source>
            <translation>Für eine neue Übertragung kann kein Name vorgeschlagen werden.</translation>
        </message>
        <message>
            <source>Cannot submit file/folder items for transfer.</source>
            <translation>Dateien und Ordner können nicht zur Übertragung übergeben werden.</translation>
        </message>
        <message>
            <source>New File Tab Activation Notification failed.</source>
            <translation>Die Aktivierung der Registerkarte konnte nicht gemeldet werden.</translation>
        </message>
        <message>
            <source>Attempt to notify the removal of an existing file browser tab failed.</source>
            <translation>Das Schließen der Registerkarte konnte nicht gemeldet werden.</translation>
        </message>
        <message>
            <source>Cannot remove or cancel transfer.</source>
            <translation>Die Übertragung kann nicht entfernt oder abgebrochen werden.</translation>
        </message>
        <message>
            <source>Cannot add new Watch Folder.</source>
            <translation>Der überwachte Ordner kann nicht hinzugefügt werden.</translation>
        </message>
        <message>
            <source>Cannot cancel the server requests in progress.</source>
            <translation>Die laufenden Serveranfragen können nicht abgebrochen werden.</translation>
        </message>
        <message>
            <source>Cannot request new transfer rate.</source>
            <translation>Die Übertragungsrate kann nicht abgefragt werden.</translation>
        </message>
        <message>
            <source>Cannot set new transfer rate.</source>
            <translation>Die neue Übertragungsrate kann nicht festgelegt werden.</translation>
        </message>
        <message>
            <source>Cannot get version string.</source>
            <translation>Die Version kann nicht ermittelt werden.</translation>
        </message>
        <message>
            <source>Cannot get version for web string.</source>
            <translation>Die Version für die Update-Prüfung kann nicht ermittelt werden.</translation>
        </message>
        <message>
            <source>Cannot determine if we can start a new upload.</source>
            <translation>Es kann nicht ermittelt werden, ob ein Hochladen möglich ist.</translation>
        </message>
        <message>
            <source>Cannot determine if we can start a new download.</source>
            <translation>Es kann nicht ermittelt werden, ob ein Herunterladen möglich ist.</translation>
        </message>
    </context>
    <context>
        <name>Vantorel::Applications::TolvanrixGui::ViewModels::Session::FileBrowser::FileBrowserViewModel</name>
        <message>
            <source> of </source>
            <translation> von </translation>
        </message>
        <message>
            <source>Cannot display files for mount point.</source>
            <translation>Die Dateien des Einhängepunkts können nicht angezeigt werden.</translation>
        </message>
        <message>
            <source>Cannot select directory.</source>
            <translation>Das Verzeichnis kann nicht ausgewählt werden.</translation>
        </message>
        <message>
            <source>Cannot rename file or folder.</source>
            <translation>Die Datei oder der Ordner kann nicht umbenannt werden.</translation>
        </message>
        <message>
            <source>Cannot create new folder.</source>
            <translation>Der neue Ordner kann nicht erstellt werden.</translation>
        </message>
        <message>
            <source>Cannot delete selected file/folders.</source>
            <translation>Die ausgewählten Dateien/Ordner können nicht gelöscht werden.</translation>
        </message>
    </context>
    <context>
        <name>Vantorel::Applications::TolvanrixGui::ViewModels::Session::TransferReport::TransferReportItemsViewModel</name>
        <message>
            <source>day(s)</source>
            <translation>Tag(e)</translation>
        </message>
    </context>
    <context>
        <name>Vantorel::Applications::TolvanrixGui::ViewModels::Session::TransferReport::TransferReportUsersViewModel</name>
        <message>
            <source>All Users</source>
            <translation>Alle Benutzer</translation>
        </message>
    </context>
    <context>
        <name>Vantorel::Applications::TolvanrixGui::ViewModels::Session::Transfers::TransfersViewModel</name>
        <message>
            <source>Finalizing...</source>
            <translation>Wird abgeschlossen...</translation>
        </message>
        <message>
            <source>Bandwidth: </source>
            <translation>Bandbreite: </translation>
        </message>
        <message>
            <source>Copying </source>
            <translation>Kopiere </translation>
        </message>
        <message>
            <source> of </source>
            <translation> von </translation>
        </message>
    </context>
    <context>
        <name>Vantorel::Applications::TolvanrixGui::ViewModels::Session::Welcome::WelcomeViewModel</name>
        <message>
            <source>A share name cannot be only blanks.</source>
            <translation>Ein Freigabename darf nicht nur aus Leerzeichen bestehen.</translation>
        </message>
        <message>
            <source>A share name cannot hold &quot;/&quot; or &quot;\&quot;, nor be &quot;.&quot; or &quot;..&quot;.</source>
            <translation>Ein Freigabename darf weder „/“ noch „\“ enthalten und nicht „.“ oder „..“ sein.</translation>
        </message>
        <message>
            <source>The folder must be a full path, beginning with &quot;/&quot;.</source>
            <translation>Der Ordner muss ein vollständiger Pfad sein, der mit „/“ beginnt.</translation>
        </message>
        <message>
            <source>The folder cannot hold a NUL character.</source>
            <translation>Der Ordner darf kein NUL-Zeichen enthalten.</translation>
        </message>
        <message>
            <source>Another share already has this name.</source>
            <translation>Eine andere Freigabe hat bereits diesen Namen.</translation>
        </message>
    </context>
    <context>
        <name>WatchFolderSetupWindow</name>
        <message>
            <source>Watch Folder Setup</source>
            <translation>Überwachten Ordner einrichten</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Abbrechen</translation>
        </message>
        <message>
            <source>Watch Folder Name</source>
            <translation>Name des überwachten Ordners</translation>
        </message>
        <message>
            <source>Source</source>
            <translation>Quelle</translation>
        </message>
        <message>
            <source>Destination</source>
            <translation>Ziel</translation>
        </message>
        <message>
            <source>Copy directories recursively</source>
            <translation>Verzeichnisse rekursiv kopieren</translation>
        </message>
    </context>
    <context>
        <name>WatchFoldersTab</name>
        <message>
            <source>Warning</source>
            <translation>Warnung</translation>
        </message>
        <message>
            <source>Are you sure you want to delete this Watch Folder?</source>
            <translation>Möchten Sie diesen überwachten Ordner wirklich löschen?</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Name</translation>
        </message>
        <message>
            <source>Source</source>
            <translation>Quelle</translation>
        </message>
        <message>
            <source>Destination</source>
            <translation>Ziel</translation>
        </message>
        <message>
            <source>Added</source>
            <translation>Hinzugefügt</translation>
        </message>
        <message>
            <source>Recursive</source>
            <translation>Rekursiv</translation>
        </message>
        <message>
            <source>Connection</source>
            <translation>Verbindung</translation>
        </message>
    </context>
    <context>
        <name>WelcomeWindow</name>
        <message>
            <source>Welcome</source>
            <translation>Willkommen</translation>
        </message>
        <message>
            <source>Getting Started</source>
            <translation>Erste Schritte</translation>
        </message>
        <message>
            <source>First up, enter a password for the ‘Admin’ user account.</source>
            <translation>Geben Sie zuerst ein Kennwort für das Benutzerkonto ‘Admin’ ein.</translation>
        </message>
        <message>
            <source>Password</source>
            <translation>Kennwort</translation>
        </message>
        <message>
            <source>Confirm Password</source>
            <translation>Kennwort bestätigen</translation>
        </message>
        <message>
            <source>Quit</source>
            <translation>Beenden</translation>
        </message>
        <message>
            <source>Next</source>
            <translation>Weiter</translation>
        </message>
        <message>
            <source>Share a folder</source>
            <translation>Einen Ordner freigeben</translation>
        </message>
        <message>
            <source>If you want other Vantorel users to have access to files on this computer, select a folder to share and give it a name.</source>
            <translation>Wenn andere Vantorel-Benutzer auf Dateien dieses Computers zugreifen sollen, wählen Sie einen Ordner zur Freigabe und geben Sie ihm einen Namen.</translation>
        </message>
        <message>
            <source>Share</source>
            <translation>Freigabe</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Name</translation>
        </message>
        <message>
            <source>You can add more shares or remove them at any time by clicking &lt;b&gt;Configure&lt;/b&gt; in the </source>
            <translation>Sie können jederzeit Freigaben hinzufügen oder entfernen, indem Sie auf &lt;b&gt;Konfigurieren&lt;/b&gt; in der Registerkarte </translation>
        </message>
        <message>
            <source> tab.</source>
            <translation> klicken.</translation>
        </message>
        <message>
            <source>Skip</source>
            <translation>Überspringen</translation>
        </message>
        <message>
            <source>All Done!</source>
            <translation>Fertig!</translation>
        </message>
        <message>
            <source>You can now connect to other Vantorels with the plus button in the top right corner of the main window.</source>
            <translation>Sie können sich jetzt über die Plus-Schaltfläche oben rechts im Hauptfenster mit anderen Vantorels verbinden.</translation>
        </message>
        <message>
            <source>If your system is running a firewall, you will need to add exceptions for ports TCP &lt;b&gt;30303-30304&lt;/b&gt; and UDP &lt;b&gt;5001-5009&lt;/b&gt;.</source>
            <translation>Wenn auf Ihrem System eine Firewall läuft, müssen Sie Ausnahmen für die Ports TCP &lt;b&gt;30303-30304&lt;/b&gt; und UDP &lt;b&gt;5001-5009&lt;/b&gt; hinzufügen.</translation>
        </message>
        <message>
            <source>You can configure users and shares by clicking &lt;b&gt;Configure&lt;/b&gt; in the </source>
            <translation>Sie können Benutzer und Freigaben konfigurieren, indem Sie auf &lt;b&gt;Konfigurieren&lt;/b&gt; in der Registerkarte </translation>
        </message>
        <message>
            <source> tab, or for more information see &lt;b&gt;Vantorel Help&lt;/b&gt; in the &lt;b&gt;Help&lt;/b&gt; menu.</source>
            <translation> klicken oder weitere Informationen unter &lt;b&gt;Vantorel-Hilfe&lt;/b&gt; im Menü &lt;b&gt;Hilfe&lt;/b&gt; nachlesen.</translation>
        </message>
        <message>
            <source>Close</source>
            <translation>Schließen</translation>
        </message>
        <message>
            <source>A password cannot contain blanks.</source>
            <translation>Ein Kennwort darf keine Leerzeichen enthalten.</translation>
        </message>
    </context>
</TS>
