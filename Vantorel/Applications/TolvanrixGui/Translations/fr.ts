<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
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
        <name>Dial</name>
        <message>
            <source>Reconnecting...</source>
            <translation>Reconnexion...</translation>
        </message>
    </context>
    <context>
        <name>ConnectWindow</name>
        <message>
            <source>Connect</source>
            <translation>Connecter</translation>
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
            <translation type="unfinished" />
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
</TS>
