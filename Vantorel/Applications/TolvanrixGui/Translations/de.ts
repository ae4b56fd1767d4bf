<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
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
        <name>Dial</name>
        <message>
            <source>Reconnecting...</source>
            <translation>Verbindung wird wiederhergestellt...</translation>
        </message>
    </context>
    <context>
        <name>ConnectWindow</name>
        <message>
            <source>Connect</source>
            <translation>Verbinden</translation>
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
</TS>
