<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
    <context>
        <name>AboutWindow</name>
        <message>
            <source>About Vantorel</source>
            <translation>À propos de Vantorel</translation>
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
            <translation>Conçu par Pemvara, 2017.</translation>
        </message>
    </context>
    <context>
        <name>ActivityTab</name>
        <message>
            <source>Username</source>
            <translation>Nom d’utilisateur</translation>
        </message>
        <message>
            <source>Connected</source>
            <translation>Connecté</translation>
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
            <translation>Nom de la tâche</translation>
        </message>
        <message>
            <source>Direction</source>
            <translation>Sens</translation>
        </message>
        <message>
            <source>Status</source>
            <translation>État</translation>
        </message>
        <message>
            <source>Speed</source>
            <translation>Vitesse</translation>
        </message>
        <message>
            <source>Transferred</source>
            <translation>Transféré</translation>
        </message>
        <message>
            <source>Progress</source>
            <translation>Progression</translation>
        </message>
    </context>
    <context>
        <name>AddShareWindow</name>
        <message>
            <source>Add share</source>
            <translation>Ajouter un partage</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Annuler</translation>
        </message>
        <message>
            <source>Share</source>
            <translation>Partage</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Nom</translation>
        </message>
    </context>
    <context>
        <name>AdvancedTab</name>
        <message>
            <source>Protocol preference</source>
            <translation>Protocole préféré</translation>
        </message>
        <message>
            <source>None</source>
            <translation>Aucune</translation>
        </message>
    </context>
    <context>
        <name>Browser</name>
        <message>
            <source>Warning</source>
            <translation>Avertissement</translation>
        </message>
        <message>
            <source>Are you sure you want to delete the selected file/folder(s)?</source>
            <translation>Voulez-vous vraiment supprimer les fichiers/dossiers sélectionnés ?</translation>
        </message>
        <message>
            <source>Rename</source>
            <translation>Renommer</translation>
        </message>
        <message>
            <source>New Folder</source>
            <translation>Nouveau dossier</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Nom</translation>
        </message>
        <message>
            <source>Date modified</source>
            <translation>Date de modification</translation>
        </message>
        <message>
            <source>Size</source>
            <translation>Taille</translation>
        </message>
        <message>
            <source>Delete</source>
            <translation>Supprimer</translation>
        </message>
    </context>
    <context>
        <name>BrowserServerBar</name>
        <message>
            <source>Upload Limit</source>
            <translation>Limite d’envoi</translation>
        </message>
        <message>
            <source>Download Limit</source>
            <translation>Limite de téléchargement</translation>
        </message>
        <message>
            <source>Transfer Report</source>
            <translation>Rapport de transfert</translation>
        </message>
        <message>
            <source>Configure</source>
            <translation>Configurer</translation>
        </message>
    </context>
    <context>
        <name>BrowserTabsCollection</name>
        <message>
            <source>(Simulated I/O)</source>
            <translation>(E/S simulées)</translation>
        </message>
    </context>
    <context>
        <name>CenterPanelButtons</name>
        <message>
            <source>Watch Folder</source>
            <translation>Dossier surveillé</translation>
        </message>
        <message>
            <source>Basic Mode</source>
            <translation>Mode simple</translation>
        </message>
    </context>
    <context>
        <name>ConfigurationWindow</name>
        <message>
            <source>Server Configuration</source>
            <translation>Configuration du serveur</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Annuler</translation>
        </message>
        <message>
            <source>Apply</source>
            <translation>Appliquer</translation>
        </message>
        <message>
            <source>Shares</source>
            <translation>Partages</translation>
        </message>
        <message>
            <source>Users</source>
            <translation>Utilisateurs</translation>
        </message>
        <message>
            <source>Advanced</source>
            <translation>Avancé</translation>
        </message>
    </context>
    <context>
        <name>ConnectWindow</name>
        <message>
            <source>Connect</source>
            <translation>Connecter</translation>
        </message>
        <message>
            <source>New Connection</source>
            <translation>Nouvelle connexion</translation>
        </message>
        <message>
            <source>Manage Bookmarks...</source>
            <translation>Gérer les favoris...</translation>
        </message>
        <message>
            <source>Show Advanced Options</source>
            <translation>Afficher les options avancées</translation>
        </message>
        <message>
            <source>Hide Advanced Options</source>
            <translation>Masquer les options avancées</translation>
        </message>
        <message>
            <source>Bookmark</source>
            <translation>Favori</translation>
        </message>
        <message>
            <source>Server</source>
            <translation>Serveur</translation>
        </message>
        <message>
            <source>Username</source>
            <translation>Nom d’utilisateur</translation>
        </message>
        <message>
            <source>Password</source>
            <translation>Mot de passe</translation>
        </message>
        <message>
            <source>Add to bookmarks</source>
            <translation>Ajouter aux favoris</translation>
        </message>
        <message>
            <source>Connection</source>
            <translation>Connexion</translation>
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
            <translation>E/S simulées</translation>
        </message>
        <message>
            <source>Enabled</source>
            <translation>Activé</translation>
        </message>
        <message>
            <source>Buffer Size</source>
            <translation>Taille du tampon</translation>
        </message>
        <message>
            <source>Simulated I/O mode is currently selected, no files will be transferred.</source>
            <translation>Le mode E/S simulées est sélectionné, aucun fichier ne sera transféré.</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Annuler</translation>
        </message>
    </context>
    <context>
        <name>Dial</name>
        <message>
            <source>Reconnecting...</source>
            <translation>Reconnexion...</translation>
        </message>
    </context>
    <context>
        <name>FailedTransfersTab</name>
        <message>
            <source>Job Name</source>
            <translation>Nom de la tâche</translation>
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
            <translation>Taille</translation>
        </message>
        <message>
            <source>Started</source>
            <translation>Démarré</translation>
        </message>
        <message>
            <source>Message</source>
            <translation>Message</translation>
        </message>
        <message>
            <source>Clear History</source>
            <translation>Effacer l’historique</translation>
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
            <translation>Annuler</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Nom</translation>
        </message>
    </context>
    <context>
        <name>FiltersWindow</name>
        <message>
            <source>Filters</source>
            <translation>Filtres</translation>
        </message>
        <message>
            <source>Edit</source>
            <translation>Modifier</translation>
        </message>
        <message>
            <source>Edit Filter</source>
            <translation>Modifier le filtre</translation>
        </message>
        <message>
            <source>New Filter</source>
            <translation>Nouveau filtre</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Nom</translation>
        </message>
    </context>
    <context>
        <name>FolderBrowserWindow</name>
        <message>
            <source>Browse Folder</source>
            <translation>Parcourir le dossier</translation>
        </message>
        <message>
            <source>Select</source>
            <translation>Sélectionner</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Annuler</translation>
        </message>
    </context>
    <context>
        <name>LimitWindow</name>
        <message>
            <source>Transfer Limit</source>
            <translation>Limite de transfert</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Annuler</translation>
        </message>
        <message>
            <source>Limit Transfer</source>
            <translation>Limiter le transfert</translation>
        </message>
        <message>
            <source>Limit To</source>
            <translation>Limiter à</translation>
        </message>
    </context>
    <context>
        <name>MainWindow</name>
        <message>
            <source>&amp;File</source>
            <translation>&amp;Fichier</translation>
        </message>
        <message>
            <source>New Connection	Ctrl+T</source>
            <translation>Nouvelle connexion	Ctrl+T</translation>
        </message>
        <message>
            <source>Cancel Server Requests</source>
            <translation>Annuler les requêtes au serveur</translation>
        </message>
        <message>
            <source>Settings</source>
            <translation>Paramètres</translation>
        </message>
        <message>
            <source>Exit</source>
            <translation>Quitter</translation>
        </message>
        <message>
            <source>&amp;Language</source>
            <translation>&amp;Langue</translation>
        </message>
        <message>
            <source>&amp;Help</source>
            <translation>&amp;Aide</translation>
        </message>
        <message>
            <source>Check for updates...</source>
            <translation>Rechercher des mises à jour...</translation>
        </message>
        <message>
            <source>Report a bug...</source>
            <translation>Signaler un bogue...</translation>
        </message>
        <message>
            <source>Vantorel help...</source>
            <translation>Aide de Vantorel...</translation>
        </message>
        <message>
            <source>About Vantorel...</source>
            <translation>À propos de Vantorel...</translation>
        </message>
        <message>
            <source>Click the &lt;b&gt;+&lt;/b&gt; to connect to a Vantorel</source>
            <translation>Cliquez sur &lt;b&gt;+&lt;/b&gt; pour vous connecter à un Vantorel</translation>
        </message>
        <message>
            <source>Transfers</source>
            <translation>Transferts</translation>
        </message>
        <message>
            <source>Successful Transfers</source>
            <translation>Transferts réussis</translation>
        </message>
        <message>
            <source>Failed Transfers</source>
            <translation>Transferts échoués</translation>
        </message>
        <message>
            <source>Watch Folders</source>
            <translation>Dossiers surveillés</translation>
        </message>
        <message>
            <source>Vantorel Server Activity</source>
            <translation>Activité du serveur Vantorel</translation>
        </message>
        <message>
            <source>Information</source>
            <translation>Information</translation>
        </message>
        <message>
            <source>Powered by</source>
            <translation>Propulsé par</translation>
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
            <translation>Oui</translation>
        </message>
        <message>
            <source>No</source>
            <translation>Non</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Annuler</translation>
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
            <translation>Annuler</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Nom</translation>
        </message>
        <message>
            <source>Description</source>
            <translation>Description</translation>
        </message>
        <message>
            <source>Match all rules</source>
            <translation>Toutes les règles</translation>
        </message>
        <message>
            <source>Match any rules</source>
            <translation>Au moins une règle</translation>
        </message>
        <message>
            <source>Exclude files where</source>
            <translation>Exclure les fichiers dont</translation>
        </message>
        <message>
            <source>Add rule</source>
            <translation>Ajouter une règle</translation>
        </message>
        <message>
            <source>Path</source>
            <translation>Chemin</translation>
        </message>
        <message>
            <source>Directory</source>
            <translation>Dossier</translation>
        </message>
        <message>
            <source>Filename</source>
            <translation>Nom de fichier</translation>
        </message>
        <message>
            <source>Extension</source>
            <translation>Extension</translation>
        </message>
        <message>
            <source>Matches</source>
            <translation>Correspond à</translation>
        </message>
        <message>
            <source>Does not match</source>
            <translation>Ne correspond pas</translation>
        </message>
        <message>
            <source>Contains</source>
            <translation>Contient</translation>
        </message>
        <message>
            <source>Does not contain</source>
            <translation>Ne contient pas</translation>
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
            <translation>Annuler</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Nom</translation>
        </message>
        <message>
            <source>Custom Message</source>
            <translation>Message personnalisé</translation>
        </message>
        <message>
            <source>Allow HTML tags</source>
            <translation>Autoriser les balises HTML</translation>
        </message>
        <message>
            <source>Include Download Link</source>
            <translation>Inclure le lien de téléchargement</translation>
        </message>
        <message>
            <source>When a transfer completes, email</source>
            <translation>Quand un transfert se termine, envoyer un e-mail à</translation>
        </message>
        <message>
            <source>If a transfer fails, email</source>
            <translation>Si un transfert échoue, envoyer un e-mail à</translation>
        </message>
        <message>
            <source>Separate multiple email addresses with a comma</source>
            <translation>Séparez plusieurs adresses e-mail par une virgule</translation>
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
            <translation>Annuler</translation>
        </message>
        <message>
            <source>Username</source>
            <translation>Nom d’utilisateur</translation>
        </message>
        <message>
            <source>Password</source>
            <translation>Mot de passe</translation>
        </message>
        <message>
            <source>Verify password</source>
            <translation>Confirmer le mot de passe</translation>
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
            <translation>Modifier</translation>
        </message>
        <message>
            <source>Edit Notification</source>
            <translation>Modifier la notification</translation>
        </message>
        <message>
            <source>New Notification</source>
            <translation>Nouvelle notification</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Nom</translation>
        </message>
    </context>
    <context>
        <name>QObject</name>
        <message>
            <source>Must specify at least one file or directory to transfer.</source>
            <translation>Vous devez indiquer au moins un fichier ou un dossier à transférer.</translation>
        </message>
        <message>
            <source>The source file list should not be empty.</source>
            <translation>La liste des fichiers source ne doit pas être vide.</translation>
        </message>
        <message>
            <source>At least one item in the list is not a relative path.</source>
            <translation>Au moins un élément de la liste n'est pas un chemin relatif.</translation>
        </message>
        <message>
            <source>Cannot locate mount point for transfer.</source>
            <translation>Impossible de trouver le point de montage du transfert.</translation>
        </message>
        <message>
            <source>The requested mount point is not available on the remote server.</source>
            <translation>Le point de montage demandé n'est pas disponible sur le serveur distant.</translation>
        </message>
        <message>
            <source>The Vantorel Server is out of date, please update it.</source>
            <translation>Le serveur Vantorel n'est pas à jour, veuillez le mettre à jour.</translation>
        </message>
        <message>
            <source>Cannot get status, not currently connected to a Vantorel server.</source>
            <translation>Impossible d'obtenir l'état, aucune connexion à un serveur Vantorel.</translation>
        </message>
        <message>
            <source>Cannot create directory, the relative path must be specified.</source>
            <translation>Impossible de créer le dossier, le chemin relatif doit être indiqué.</translation>
        </message>
        <message>
            <source>Cannot remove files, the relative path must be specified.</source>
            <translation>Impossible de supprimer les fichiers, le chemin relatif doit être indiqué.</translation>
        </message>
        <message>
            <source>From date must be specified.</source>
            <translation>La date de début doit être indiquée.</translation>
        </message>
        <message>
            <source>To date must be specified.</source>
            <translation>La date de fin doit être indiquée.</translation>
        </message>
        <message>
            <source>Start date must be before the end date.</source>
            <translation>La date de début doit précéder la date de fin.</translation>
        </message>
        <message>
            <source>Maximum UDP segment size must be in the range [1024, 9000].</source>
            <translation>La taille maximale des segments UDP doit être comprise dans l'intervalle [1024, 9000].</translation>
        </message>
        <message>
            <source>The server does not support UDP transfers, please update the server software.</source>
            <translation>Le serveur ne prend pas en charge les transferts UDP, veuillez mettre à jour le logiciel du serveur.</translation>
        </message>
        <message>
            <source>Server-To-Server transfers are not currently implemented.</source>
            <translation>Les transferts de serveur à serveur ne sont pas encore disponibles.</translation>
        </message>
        <message>
            <source>Not expecting the local file system to be on the right (destination) side of the user interface.</source>
            <translation>Le système de fichiers local ne doit pas se trouver du côté droit (destination) de l'interface.</translation>
        </message>
        <message>
            <source>Unable to transfer files.</source>
            <translation>Impossible de transférer les fichiers.</translation>
        </message>
        <message>
            <source>Must specify the remote server host address.</source>
            <translation>L'adresse du serveur distant doit être indiquée.</translation>
        </message>
        <message>
            <source>Username must be specified.</source>
            <translation>Le nom d'utilisateur doit être indiqué.</translation>
        </message>
        <message>
            <source>Password must be specified.</source>
            <translation>Le mot de passe doit être indiqué.</translation>
        </message>
        <message>
            <source>The Vantorel server is running an old version of software that is no longer compatible.</source>
            <translation>Le serveur Vantorel utilise une ancienne version du logiciel qui n'est plus compatible.</translation>
        </message>
        <message>
            <source>Cannot save the updated list of shares to the remote server.</source>
            <translation>Impossible d'enregistrer la liste des partages modifiée sur le serveur distant.</translation>
        </message>
        <message>
            <source>Cannot save the updated list of users to the remote server.</source>
            <translation>Impossible d'enregistrer la liste des utilisateurs modifiée sur le serveur distant.</translation>
        </message>
        <message>
            <source>Cannot establish a new bandwidth limit.</source>
            <translation>Impossible de définir une nouvelle limite de bande passante.</translation>
        </message>
        <message>
            <source>Cannot determine the current bandwidth limit.</source>
            <translation>Impossible de déterminer la limite de bande passante actuelle.</translation>
        </message>
        <message>
            <source>Cannot add initial tab for the local computer.</source>
            <translation>Impossible d'ajouter l'onglet initial de l'ordinateur local.</translation>
        </message>
        <message>
            <source>Cannot transfer items.</source>
            <translation>Impossible de transférer les éléments.</translation>
        </message>
        <message>
            <source>Unable to remove or cancel transfer.</source>
            <translation>Impossible de supprimer ou d'annuler le transfert.</translation>
        </message>
        <message>
            <source>Cannot activate tab.</source>
            <translation>Impossible d'activer l'onglet.</translation>
        </message>
        <message>
            <source>Error closing tab.</source>
            <translation>Erreur lors de la fermeture de l'onglet.</translation>
        </message>
        <message>
            <source>Cannot reset password.</source>
            <translation>Impossible de réinitialiser le mot de passe.</translation>
        </message>
        <message>
            <source>Cannot add share.</source>
            <translation>Impossible d'ajouter le partage.</translation>
        </message>
        <message>
            <source>Cannot select directory.</source>
            <translation>Impossible de sélectionner le dossier.</translation>
        </message>
        <message>
            <source>Unable to rename item.</source>
            <translation>Impossible de renommer l'élément.</translation>
        </message>
        <message>
            <source>Unable to delete item.</source>
            <translation>Impossible de supprimer l'élément.</translation>
        </message>
        <message>
            <source>Unable to create new folder.</source>
            <translation>Impossible de créer le nouveau dossier.</translation>
        </message>
        <message>
            <source>Unable to refresh file listing.</source>
            <translation>Impossible d'actualiser la liste des fichiers.</translation>
        </message>
        <message>
            <source>Cannot connect to remote server.</source>
            <translation>Impossible de se connecter au serveur distant.</translation>
        </message>
        <message>
            <source>Cannot save configuration to remote server.</source>
            <translation>Impossible d'enregistrer la configuration sur le serveur distant.</translation>
        </message>
        <message>
            <source>Cannot get configuration from remote server.</source>
            <translation>Impossible d'obtenir la configuration du serveur distant.</translation>
        </message>
        <message>
            <source>Cannot get the transfer report from the remote server.</source>
            <translation>Impossible d'obtenir le rapport de transfert du serveur distant.</translation>
        </message>
        <message>
            <source>Cannot request new watch folder data.</source>
            <translation>Impossible de demander les données du nouveau dossier surveillé.</translation>
        </message>
        <message>
            <source>Unknown error</source>
            <translation>Erreur inconnue</translation>
        </message>
        <message>
            <source>Unlimited</source>
            <translation>Illimité</translation>
        </message>
        <message>
            <source>Unknown</source>
            <translation>Inconnu</translation>
        </message>
        <message>
            <source>Login</source>
            <translation>Connexion</translation>
        </message>
        <message>
            <source>Login error</source>
            <translation>Erreur de connexion</translation>
        </message>
        <message>
            <source>Logout</source>
            <translation>Déconnexion</translation>
        </message>
        <message>
            <source>Upload</source>
            <translation>Envoyer</translation>
        </message>
        <message>
            <source>Download</source>
            <translation>Télécharger</translation>
        </message>
        <message>
            <source>Create</source>
            <translation>Créer</translation>
        </message>
        <message>
            <source>Rename</source>
            <translation>Renommer</translation>
        </message>
        <message>
            <source>Delete</source>
            <translation>Supprimer</translation>
        </message>
        <message>
            <source>The server did not accept the user name and password.</source>
            <translation>Le serveur n’a pas accepté le nom d’utilisateur et le mot de passe.</translation>
        </message>
        <message>
            <source>The server cannot check the login now. Try again later.</source>
            <translation>Le serveur ne peut pas vérifier la connexion pour le moment. Réessayez plus tard.</translation>
        </message>
        <message>
            <source>The certificate of server %1 has changed since the first connection (SHA-256 %2, expected %3). Someone may be intercepting the connection. If the server's certificate was rightly replaced, remove the line for %4 from %5 and connect again.</source>
            <translation>Le certificat du serveur %1 a changé depuis la première connexion (SHA-256 %2, attendu %3). Quelqu’un intercepte peut-être la connexion. Si le certificat du serveur a été remplacé à juste titre, supprimez la ligne de %4 dans %5 et reconnectez-vous.</translation>
        </message>
        <message>
            <source>User %1 already has as many sessions as the server allows for one user (%2). Close one of them and try again.</source>
            <translation>L’utilisateur %1 a déjà autant de sessions que le serveur en permet à un utilisateur (%2). Fermez-en une et réessayez.</translation>
        </message>
        <message>
            <source>The server already has as many sessions as it allows (%1). Try again later.</source>
            <translation>Le serveur a déjà autant de sessions qu’il en permet (%1). Réessayez plus tard.</translation>
        </message>
        <message>
            <source>The server already has as many sessions as it allows ordinary accounts (%1).</source>
            <translation>Le serveur a déjà autant de sessions qu’il en permet aux comptes ordinaires (%1).</translation>
        </message>
        <message>
            <source>The server already has as many sessions as it allows ordinary accounts on its own machine (%1).</source>
            <translation>Le serveur a déjà autant de sessions qu’il en permet aux comptes ordinaires sur sa propre machine (%1).</translation>
        </message>
        <message>
            <source>The server already has as many sessions as it allows from another machine (%1).</source>
            <translation>Le serveur a déjà autant de sessions qu’il en permet depuis une autre machine (%1).</translation>
        </message>
        <message>
            <source>The other sessions (%1) are kept for administrators.</source>
            <translation>Les autres sessions (%1) sont réservées aux administrateurs.</translation>
        </message>
        <message>
            <source>The other sessions (%1) are kept for the server's own machine.</source>
            <translation>Les autres sessions (%1) sont réservées à la machine du serveur elle-même.</translation>
        </message>
        <message>
            <source>The other sessions (%1) are kept for administrators and for the server's own machine.</source>
            <translation>Les autres sessions (%1) sont réservées aux administrateurs et à la machine du serveur elle-même.</translation>
        </message>
        <message>
            <source>Try again later.</source>
            <translation>Réessayez plus tard.</translation>
        </message>
        <message>
            <source>No Vantorel server is listening at %1, port %2.</source>
            <translation>Aucun serveur Vantorel n’écoute sur %1, port %2.</translation>
        </message>
        <message>
            <source>Two of the items to upload would arrive at the same path, %1. Upload them separately or rename one of them.</source>
            <translation>Deux des éléments à envoyer arriveraient au même chemin, %1. Envoyez-les séparément ou renommez l’un d’eux.</translation>
        </message>
        <message>
            <source>The watch folders have stopped. The program's log says why.</source>
            <translation>Les dossiers surveillés se sont arrêtés. Le journal du programme en donne la raison.</translation>
        </message>
        <message>
            <source>The new password is set, but the program could not note that the welcome is done: %1</source>
            <translation>Le nouveau mot de passe est défini, mais le programme n’a pas pu noter que l’accueil est terminé : %1</translation>
        </message>
        <message>
            <source>The program could not note that the welcome is done, so it comes again at the next start: %1</source>
            <translation>Le programme n’a pas pu noter que l’accueil est terminé ; il reviendra donc au prochain démarrage : %1</translation>
        </message>
        <message>
            <source>The share &quot;%1&quot; was not added: %2</source>
            <translation>Le partage « %1 » n’a pas été ajouté : %2</translation>
        </message>
        <message>
            <source>The server answered: %1</source>
            <translation>Le serveur a répondu : %1</translation>
        </message>
        <message>
            <source>The program listening at %1 is not this computer's Vantorel server: its certificate is not the one in %2. The password was not sent to it.</source>
            <translation>Le programme à l’écoute sur %1 n’est pas le serveur Vantorel de cet ordinateur : son certificat n’est pas celui de %2. Le mot de passe ne lui a pas été envoyé.</translation>
        </message>
        <message>
            <source>The program listening at %1 could not be checked against the certificate of this computer's Vantorel server, %2: %3. The password was not sent to it.</source>
            <translation>Le programme à l’écoute sur %1 n’a pas pu être vérifié avec le certificat du serveur Vantorel de cet ordinateur, %2 : %3. Le mot de passe ne lui a pas été envoyé.</translation>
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
            <translation>Annuler</translation>
        </message>
        <message>
            <source>New password</source>
            <translation>Nouveau mot de passe</translation>
        </message>
        <message>
            <source>Verify password</source>
            <translation>Confirmer le mot de passe</translation>
        </message>
    </context>
    <context>
        <name>SettingsBookmarksTab</name>
        <message>
            <source>Warning</source>
            <translation>Avertissement</translation>
        </message>
        <message>
            <source>Do you want to delete this bookmark?</source>
            <translation>Voulez-vous supprimer ce favori ?</translation>
        </message>
        <message>
            <source>Server</source>
            <translation>Serveur</translation>
        </message>
        <message>
            <source>Username</source>
            <translation>Nom d’utilisateur</translation>
        </message>
    </context>
    <context>
        <name>SettingsGeneralTab</name>
        <message>
            <source>Do not prompt for a job name</source>
            <translation>Ne pas demander de nom de tâche</translation>
        </message>
        <message>
            <source>Dark theme</source>
            <translation>Thème sombre</translation>
        </message>
        <message>
            <source>Show left file browser</source>
            <translation>Afficher l’explorateur de gauche</translation>
        </message>
        <message>
            <source>Show right file browser</source>
            <translation>Afficher l’explorateur de droite</translation>
        </message>
        <message>
            <source>Show both file browsers</source>
            <translation>Afficher les deux explorateurs</translation>
        </message>
        <message>
            <source>Show lower panel area</source>
            <translation>Afficher la zone inférieure</translation>
        </message>
    </context>
    <context>
        <name>SettingsWindow</name>
        <message>
            <source>Settings</source>
            <translation>Paramètres</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Annuler</translation>
        </message>
        <message>
            <source>Apply</source>
            <translation>Appliquer</translation>
        </message>
        <message>
            <source>General</source>
            <translation>Général</translation>
        </message>
        <message>
            <source>Bookmarks</source>
            <translation>Favoris</translation>
        </message>
    </context>
    <context>
        <name>SharesTab</name>
        <message>
            <source>Add Share</source>
            <translation>Ajouter un partage</translation>
        </message>
        <message>
            <source>Edit Share</source>
            <translation>Modifier le partage</translation>
        </message>
        <message>
            <source>Error</source>
            <translation>Erreur</translation>
        </message>
        <message>
            <source>Cannot remove share, the following user(s) are currently locked to it:</source>
            <translation>Impossible de retirer le partage, les utilisateurs suivants y sont limités :</translation>
        </message>
        <message>
            <source>Warning</source>
            <translation>Avertissement</translation>
        </message>
        <message>
            <source>Are you sure you want to remove the selected share?</source>
            <translation>Voulez-vous vraiment retirer le partage sélectionné ?</translation>
        </message>
        <message>
            <source>Shares</source>
            <translation>Partages</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Nom</translation>
        </message>
        <message>
            <source>Path</source>
            <translation>Chemin</translation>
        </message>
        <message>
            <source>Add...</source>
            <translation>Ajouter...</translation>
        </message>
        <message>
            <source>Edit</source>
            <translation>Modifier</translation>
        </message>
    </context>
    <context>
        <name>SimpleTransferButtons</name>
        <message>
            <source>Download</source>
            <translation>Télécharger</translation>
        </message>
        <message>
            <source>Upload</source>
            <translation>Envoyer</translation>
        </message>
        <message>
            <source>Advanced Mode</source>
            <translation>Mode avancé</translation>
        </message>
    </context>
    <context>
        <name>SuccessfulTransfersTab</name>
        <message>
            <source>Job Name</source>
            <translation>Nom de la tâche</translation>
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
            <translation>Taille</translation>
        </message>
        <message>
            <source>Started</source>
            <translation>Démarré</translation>
        </message>
        <message>
            <source>Finished</source>
            <translation>Terminé</translation>
        </message>
        <message>
            <source>Average Speed</source>
            <translation>Vitesse moyenne</translation>
        </message>
        <message>
            <source>Clear History</source>
            <translation>Effacer l’historique</translation>
        </message>
    </context>
    <context>
        <name>TransferReportWindow</name>
        <message>
            <source>Transfer Report</source>
            <translation>Rapport de transfert</translation>
        </message>
        <message>
            <source>Close</source>
            <translation>Fermer</translation>
        </message>
        <message>
            <source>Period</source>
            <translation>Période</translation>
        </message>
        <message>
            <source>From</source>
            <translation>Du</translation>
        </message>
        <message>
            <source>To</source>
            <translation>Au</translation>
        </message>
        <message>
            <source>Users</source>
            <translation>Utilisateurs</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Nom</translation>
        </message>
        <message>
            <source>Start</source>
            <translation>Démarrer</translation>
        </message>
        <message>
            <source>Action</source>
            <translation>Action</translation>
        </message>
        <message>
            <source>User</source>
            <translation>Utilisateur</translation>
        </message>
        <message>
            <source>Host</source>
            <translation>Hôte</translation>
        </message>
        <message>
            <source>Transfer Started</source>
            <translation>Transfert démarré</translation>
        </message>
        <message>
            <source>Duration</source>
            <translation>Durée</translation>
        </message>
        <message>
            <source>Size</source>
            <translation>Taille</translation>
        </message>
        <message>
            <source>Export...</source>
            <translation>Exporter...</translation>
        </message>
    </context>
    <context>
        <name>TransferSettingsWindow</name>
        <message>
            <source>Job Name</source>
            <translation>Nom de la tâche</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Annuler</translation>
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
            <translation>Ne plus demander de nom de tâche</translation>
        </message>
    </context>
    <context>
        <name>TransfersTab</name>
        <message>
            <source>Warning</source>
            <translation>Avertissement</translation>
        </message>
        <message>
            <source>Are you sure you want to cancel this transfer?</source>
            <translation>Voulez-vous vraiment annuler ce transfert ?</translation>
        </message>
        <message>
            <source>Are you sure you want to remove this transfer?</source>
            <translation>Voulez-vous vraiment retirer ce transfert ?</translation>
        </message>
        <message>
            <source>Status</source>
            <translation>État</translation>
        </message>
        <message>
            <source>Job Name</source>
            <translation>Nom de la tâche</translation>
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
            <translation>Ajouté</translation>
        </message>
    </context>
    <context>
        <name>TransfersTabDialContainer</name>
        <message>
            <source>Warning</source>
            <translation>Avertissement</translation>
        </message>
        <message>
            <source>Are you sure you want to stop this transfer?</source>
            <translation>Voulez-vous vraiment arrêter ce transfert ?</translation>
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
            <translation>Modifier</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Annuler</translation>
        </message>
    </context>
    <context>
        <name>UsersTab</name>
        <message>
            <source>New User</source>
            <translation>Nouvel utilisateur</translation>
        </message>
        <message>
            <source>Duplicate User</source>
            <translation>Dupliquer l’utilisateur</translation>
        </message>
        <message>
            <source>Error</source>
            <translation>Erreur</translation>
        </message>
        <message>
            <source>Cannot remove the last administrative user account.</source>
            <translation>Impossible de retirer le dernier compte administrateur.</translation>
        </message>
        <message>
            <source>Warning</source>
            <translation>Avertissement</translation>
        </message>
        <message>
            <source>Are you sure you want to remove the selected user?</source>
            <translation>Voulez-vous vraiment retirer l’utilisateur sélectionné ?</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Nom</translation>
        </message>
        <message>
            <source>Duplicate</source>
            <translation>Dupliquer</translation>
        </message>
        <message>
            <source>Allow user to administer this server</source>
            <translation>Autoriser l’utilisateur à administrer ce serveur</translation>
        </message>
        <message>
            <source>Lock user to share</source>
            <translation>Limiter l’utilisateur au partage</translation>
        </message>
        <message>
            <source>Read only access</source>
            <translation>Accès en lecture seule</translation>
        </message>
        <message>
            <source>Limit upload speed</source>
            <translation>Limiter la vitesse d’envoi</translation>
        </message>
        <message>
            <source>Unlimited</source>
            <translation>Illimité</translation>
        </message>
        <message>
            <source>Limit download speed</source>
            <translation>Limiter la vitesse de téléchargement</translation>
        </message>
        <message>
            <source>Account expiry</source>
            <translation>Expiration du compte</translation>
        </message>
        <message>
            <source>Disable account</source>
            <translation>Désactiver le compte</translation>
        </message>
        <message>
            <source>Reset Password</source>
            <translation>Réinitialiser le mot de passe</translation>
        </message>
    </context>
    <context>
        <name>Vantorel::Applications::TolvanrixGui::ViewModels::Connect::ConnectViewModel</name>
        <message>
            <source>Could not connect.</source>
            <translation>Connexion impossible.</translation>
        </message>
    </context>
    <context>
        <name>Vantorel::Applications::TolvanrixGui::ViewModels::MainViewModel</name>
        <message>
            <source>Unable to load main window.</source>
            <translation>Impossible de charger la fenêtre principale.</translation>
        </message>
        <message>
            <source>Cannot determine suggested name for a new transfer.</source>
            <translation>Impossible de proposer un nom pour le nouveau transfert.</translation>
        </message>
        <message>
            <source>Cannot submit file/folder items for transfer.</source>
            <translation>Impossible de soumettre les fichiers et dossiers au transfert.</translation>
        </message>
        <message>
            <source>New File Tab Activation Notification failed.</source>
            <translation>Impossible de signaler l'activation de l'onglet.</translation>
        </message>
        <message>
            <source>Attempt to notify the removal of an existing file browser tab failed.</source>
            <translation>Impossible de signaler la fermeture de l'onglet.</translation>
        </message>
        <message>
            <source>Cannot remove or cancel transfer.</source>
            <translation>Impossible de supprimer ou d'annuler le transfert.</translation>
        </message>
        <message>
            <source>Cannot add new Watch Folder.</source>
            <translation>Impossible d'ajouter le dossier surveillé.</translation>
        </message>
        <message>
            <source>Cannot cancel the server requests in progress.</source>
            <translation>Impossible d'annuler les requêtes au serveur en cours.</translation>
        </message>
        <message>
            <source>Cannot request new transfer rate.</source>
            <translation>Impossible de demander le débit du transfert.</translation>
        </message>
        <message>
            <source>Cannot set new transfer rate.</source>
            <translation>Impossible de définir le nouveau débit du transfert.</translation>
        </message>
        <message>
            <source>Cannot get version string.</source>
            <translation>Impossible d'obtenir la version.</translation>
        </message>
        <message>
            <source>Cannot get version for web string.</source>
            <translation>Impossible d'obtenir la version pour la recherche de mises à jour.</translation>
        </message>
        <message>
            <source>Cannot determine if we can start a new upload.</source>
            <translation>Impossible de déterminer si un envoi peut commencer.</translation>
        </message>
        <message>
            <source>Cannot determine if we can start a new download.</source>
            <translation>Impossible de déterminer si un téléchargement peut commencer.</translation>
        </message>
    </context>
    <context>
        <name>Vantorel::Applications::TolvanrixGui::ViewModels::Session::FileBrowser::FileBrowserViewModel</name>
        <message>
            <source> of </source>
            <translation> sur </translation>
        </message>
        <message>
            <source>Cannot display files for mount point.</source>
            <translation>Impossible d’afficher les fichiers du point de montage.</translation>
        </message>
        <message>
            <source>Cannot select directory.</source>
            <translation>Impossible de sélectionner le dossier.</translation>
        </message>
        <message>
            <source>Cannot rename file or folder.</source>
            <translation>Impossible de renommer le fichier ou le dossier.</translation>
        </message>
        <message>
            <source>Cannot create new folder.</source>
            <translation>Impossible de créer le nouveau dossier.</translation>
        </message>
        <message>
            <source>Cannot delete selected file/folders.</source>
            <translation>Impossible de supprimer les fichiers/dossiers sélectionnés.</translation>
        </message>
    </context>
    <context>
        <name>Vantorel::Applications::TolvanrixGui::ViewModels::Session::TransferReport::TransferReportItemsViewModel</name>
        <message>
            <source>day(s)</source>
            <translation>jour(s)</translation>
        </message>
    </context>
    <context>
        <name>Vantorel::Applications::TolvanrixGui::ViewModels::Session::TransferReport::TransferReportUsersViewModel</name>
        <message>
            <source>All Users</source>
            <translation>Tous les utilisateurs</translation>
        </message>
    </context>
    <context>
        <name>Vantorel::Applications::TolvanrixGui::ViewModels::Session::Transfers::TransfersViewModel</name>
        <message>
            <source>Finalizing...</source>
            <translation>Finalisation...</translation>
        </message>
        <message>
            <source>Bandwidth: </source>
            <translation>Bande passante : </translation>
        </message>
        <message>
            <source>Copying </source>
            <translation>Copie de </translation>
        </message>
        <message>
            <source> of </source>
            <translation> sur </translation>
        </message>
    </context>
    <context>
        <name>Vantorel::Applications::TolvanrixGui::ViewModels::Session::Welcome::WelcomeViewModel</name>
        <message>
            <source>A share name cannot be only blanks.</source>
            <translation>Un nom de partage ne peut pas être fait que d’espaces.</translation>
        </message>
        <message>
            <source>A share name cannot hold &quot;/&quot; or &quot;\&quot;, nor be &quot;.&quot; or &quot;..&quot;.</source>
            <translation>Un nom de partage ne peut contenir ni « / » ni « \ », ni être « . » ou « .. ».</translation>
        </message>
        <message>
            <source>The folder must be a full path, beginning with &quot;/&quot;.</source>
            <translation>Le dossier doit être un chemin complet commençant par « / ».</translation>
        </message>
        <message>
            <source>The folder cannot hold a NUL character.</source>
            <translation>Le dossier ne peut pas contenir de caractère NUL.</translation>
        </message>
        <message>
            <source>Another share already has this name.</source>
            <translation>Un autre partage porte déjà ce nom.</translation>
        </message>
    </context>
    <context>
        <name>WatchFolderSetupWindow</name>
        <message>
            <source>Watch Folder Setup</source>
            <translation>Configuration du dossier surveillé</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Annuler</translation>
        </message>
        <message>
            <source>Watch Folder Name</source>
            <translation>Nom du dossier surveillé</translation>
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
            <translation>Copier les dossiers récursivement</translation>
        </message>
    </context>
    <context>
        <name>WatchFoldersTab</name>
        <message>
            <source>Warning</source>
            <translation>Avertissement</translation>
        </message>
        <message>
            <source>Are you sure you want to delete this Watch Folder?</source>
            <translation>Voulez-vous vraiment supprimer ce dossier surveillé ?</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Nom</translation>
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
            <translation>Ajouté</translation>
        </message>
        <message>
            <source>Recursive</source>
            <translation>Récursif</translation>
        </message>
        <message>
            <source>Connection</source>
            <translation>Connexion</translation>
        </message>
    </context>
    <context>
        <name>WelcomeWindow</name>
        <message>
            <source>Welcome</source>
            <translation>Bienvenue</translation>
        </message>
        <message>
            <source>Getting Started</source>
            <translation>Premiers pas</translation>
        </message>
        <message>
            <source>First up, enter a password for the ‘Admin’ user account.</source>
            <translation>Pour commencer, saisissez un mot de passe pour le compte ‘Admin’.</translation>
        </message>
        <message>
            <source>Password</source>
            <translation>Mot de passe</translation>
        </message>
        <message>
            <source>Confirm Password</source>
            <translation>Confirmer le mot de passe</translation>
        </message>
        <message>
            <source>Quit</source>
            <translation>Quitter</translation>
        </message>
        <message>
            <source>Next</source>
            <translation>Suivant</translation>
        </message>
        <message>
            <source>Share a folder</source>
            <translation>Partager un dossier</translation>
        </message>
        <message>
            <source>If you want other Vantorel users to have access to files on this computer, select a folder to share and give it a name.</source>
            <translation>Pour que d’autres utilisateurs de Vantorel accèdent aux fichiers de cet ordinateur, choisissez un dossier à partager et donnez-lui un nom.</translation>
        </message>
        <message>
            <source>Share</source>
            <translation>Partage</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Nom</translation>
        </message>
        <message>
            <source>You can add more shares or remove them at any time by clicking &lt;b&gt;Configure&lt;/b&gt; in the </source>
            <translation>Vous pouvez ajouter ou retirer des partages à tout moment en cliquant sur &lt;b&gt;Configurer&lt;/b&gt; dans l’onglet </translation>
        </message>
        <message>
            <source> tab.</source>
            <translation>.</translation>
        </message>
        <message>
            <source>Skip</source>
            <translation>Ignorer</translation>
        </message>
        <message>
            <source>All Done!</source>
            <translation>Terminé !</translation>
        </message>
        <message>
            <source>You can now connect to other Vantorels with the plus button in the top right corner of the main window.</source>
            <translation>Vous pouvez maintenant vous connecter à d’autres Vantorel avec le bouton plus en haut à droite de la fenêtre principale.</translation>
        </message>
        <message>
            <source>If your system is running a firewall, you will need to add exceptions for ports TCP &lt;b&gt;30303-30304&lt;/b&gt; and UDP &lt;b&gt;5001-5009&lt;/b&gt;.</source>
            <translation>Si votre système utilise un pare-feu, ajoutez des exceptions pour les ports TCP &lt;b&gt;30303-30304&lt;/b&gt; et UDP &lt;b&gt;5001-5009&lt;/b&gt;.</translation>
        </message>
        <message>
            <source>You can configure users and shares by clicking &lt;b&gt;Configure&lt;/b&gt; in the </source>
            <translation>Vous pouvez configurer les utilisateurs et les partages en cliquant sur &lt;b&gt;Configurer&lt;/b&gt; dans l’onglet </translation>
        </message>
        <message>
            <source> tab, or for more information see &lt;b&gt;Vantorel Help&lt;/b&gt; in the &lt;b&gt;Help&lt;/b&gt; menu.</source>
            <translation>, ou consulter l’&lt;b&gt;Aide de Vantorel&lt;/b&gt; dans le menu &lt;b&gt;Aide&lt;/b&gt;.</translation>
        </message>
        <message>
            <source>Close</source>
            <translation>Fermer</translation>
        </message>
        <message>
            <source>A password cannot contain blanks.</source>
            <translation>Un mot de passe ne peut pas contenir d’espaces.</translation>
        </message>
    </context>
</TS>
