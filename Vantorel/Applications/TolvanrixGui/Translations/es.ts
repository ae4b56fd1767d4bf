<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
    <context>
        <name>AboutWindow</name>
        <message>
            <source>About Vantorel</source>
            <translation>Acerca de Vantorel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>Aceptar</translation>
        </message>
        <message>
            <source>Version</source>
            <translation>Versión</translation>
        </message>
        <message>
            <source>Made by Pemvara, 2017.</source>
            <translation>Creado por Pemvara, 2017.</translation>
        </message>
    </context>
    <context>
        <name>ActivityTab</name>
        <message>
            <source>Username</source>
            <translation>Nombre de usuario</translation>
        </message>
        <message>
            <source>Connected</source>
            <translation>Conectado</translation>
        </message>
        <message>
            <source>Source</source>
            <translation>Origen</translation>
        </message>
        <message>
            <source>Destination</source>
            <translation>Destino</translation>
        </message>
        <message>
            <source>Job Name</source>
            <translation>Nombre del trabajo</translation>
        </message>
        <message>
            <source>Direction</source>
            <translation>Dirección</translation>
        </message>
        <message>
            <source>Status</source>
            <translation>Estado</translation>
        </message>
        <message>
            <source>Speed</source>
            <translation>Velocidad</translation>
        </message>
        <message>
            <source>Transferred</source>
            <translation>Transferido</translation>
        </message>
        <message>
            <source>Progress</source>
            <translation>Progreso</translation>
        </message>
    </context>
    <context>
        <name>AddShareWindow</name>
        <message>
            <source>Add share</source>
            <translation>Añadir recurso compartido</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>Aceptar</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Cancelar</translation>
        </message>
        <message>
            <source>Share</source>
            <translation>Recurso compartido</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Nombre</translation>
        </message>
    </context>
    <context>
        <name>AdvancedTab</name>
        <message>
            <source>Protocol preference</source>
            <translation>Protocolo preferido</translation>
        </message>
        <message>
            <source>None</source>
            <translation>Ninguna</translation>
        </message>
    </context>
    <context>
        <name>Browser</name>
        <message>
            <source>Warning</source>
            <translation>Advertencia</translation>
        </message>
        <message>
            <source>Are you sure you want to delete the selected file/folder(s)?</source>
            <translation>¿Seguro que desea eliminar los archivos/carpetas seleccionados?</translation>
        </message>
        <message>
            <source>Rename</source>
            <translation>Cambiar nombre</translation>
        </message>
        <message>
            <source>New Folder</source>
            <translation>Nueva carpeta</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Nombre</translation>
        </message>
        <message>
            <source>Date modified</source>
            <translation>Fecha de modificación</translation>
        </message>
        <message>
            <source>Size</source>
            <translation>Tamaño</translation>
        </message>
        <message>
            <source>Delete</source>
            <translation>Eliminar</translation>
        </message>
    </context>
    <context>
        <name>BrowserServerBar</name>
        <message>
            <source>Upload Limit</source>
            <translation>Límite de subida</translation>
        </message>
        <message>
            <source>Download Limit</source>
            <translation>Límite de descarga</translation>
        </message>
        <message>
            <source>Transfer Report</source>
            <translation>Informe de transferencias</translation>
        </message>
        <message>
            <source>Configure</source>
            <translation>Configurar</translation>
        </message>
    </context>
    <context>
        <name>BrowserTabsCollection</name>
        <message>
            <source>(Simulated I/O)</source>
            <translation>(E/S simulada)</translation>
        </message>
    </context>
    <context>
        <name>CenterPanelButtons</name>
        <message>
            <source>Watch Folder</source>
            <translation>Carpeta vigilada</translation>
        </message>
        <message>
            <source>Basic Mode</source>
            <translation>Modo básico</translation>
        </message>
    </context>
    <context>
        <name>ConfigurationWindow</name>
        <message>
            <source>Server Configuration</source>
            <translation>Configuración del servidor</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>Aceptar</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Cancelar</translation>
        </message>
        <message>
            <source>Apply</source>
            <translation>Aplicar</translation>
        </message>
        <message>
            <source>Shares</source>
            <translation>Recursos compartidos</translation>
        </message>
        <message>
            <source>Users</source>
            <translation>Usuarios</translation>
        </message>
        <message>
            <source>Advanced</source>
            <translation>Avanzado</translation>
        </message>
    </context>
    <context>
        <name>ConnectWindow</name>
        <message>
            <source>Connect</source>
            <translation>Conectar</translation>
        </message>
        <message>
            <source>New Connection</source>
            <translation>Nueva conexión</translation>
        </message>
        <message>
            <source>Manage Bookmarks...</source>
            <translation>Administrar marcadores...</translation>
        </message>
        <message>
            <source>Show Advanced Options</source>
            <translation>Mostrar opciones avanzadas</translation>
        </message>
        <message>
            <source>Hide Advanced Options</source>
            <translation>Ocultar opciones avanzadas</translation>
        </message>
        <message>
            <source>Bookmark</source>
            <translation>Marcador</translation>
        </message>
        <message>
            <source>Server</source>
            <translation>Servidor</translation>
        </message>
        <message>
            <source>Username</source>
            <translation>Nombre de usuario</translation>
        </message>
        <message>
            <source>Password</source>
            <translation>Contraseña</translation>
        </message>
        <message>
            <source>Add to bookmarks</source>
            <translation>Añadir a marcadores</translation>
        </message>
        <message>
            <source>Connection</source>
            <translation>Conexión</translation>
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
            <translation>E/S simulada</translation>
        </message>
        <message>
            <source>Enabled</source>
            <translation>Habilitado</translation>
        </message>
        <message>
            <source>Buffer Size</source>
            <translation>Tamaño del búfer</translation>
        </message>
        <message>
            <source>Simulated I/O mode is currently selected, no files will be transferred.</source>
            <translation>El modo de E/S simulada está seleccionado, no se transferirá ningún archivo.</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Cancelar</translation>
        </message>
    </context>
    <context>
        <name>Dial</name>
        <message>
            <source>Reconnecting...</source>
            <translation>Reconectando...</translation>
        </message>
    </context>
    <context>
        <name>FailedTransfersTab</name>
        <message>
            <source>Job Name</source>
            <translation>Nombre del trabajo</translation>
        </message>
        <message>
            <source>Source</source>
            <translation>Origen</translation>
        </message>
        <message>
            <source>Destination</source>
            <translation>Destino</translation>
        </message>
        <message>
            <source>Size</source>
            <translation>Tamaño</translation>
        </message>
        <message>
            <source>Started</source>
            <translation>Iniciado</translation>
        </message>
        <message>
            <source>Message</source>
            <translation>Mensaje</translation>
        </message>
        <message>
            <source>Clear History</source>
            <translation>Borrar historial</translation>
        </message>
    </context>
    <context>
        <name>FileOrFolderNameWindow</name>
        <message>
            <source>OK</source>
            <translation>Aceptar</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Cancelar</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Nombre</translation>
        </message>
    </context>
    <context>
        <name>FiltersWindow</name>
        <message>
            <source>Filters</source>
            <translation>Filtros</translation>
        </message>
        <message>
            <source>Edit</source>
            <translation>Editar</translation>
        </message>
        <message>
            <source>Edit Filter</source>
            <translation>Editar filtro</translation>
        </message>
        <message>
            <source>New Filter</source>
            <translation>Nuevo filtro</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>Aceptar</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Nombre</translation>
        </message>
    </context>
    <context>
        <name>FolderBrowserWindow</name>
        <message>
            <source>Browse Folder</source>
            <translation>Examinar carpeta</translation>
        </message>
        <message>
            <source>Select</source>
            <translation>Seleccionar</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Cancelar</translation>
        </message>
    </context>
    <context>
        <name>LimitWindow</name>
        <message>
            <source>Transfer Limit</source>
            <translation>Límite de transferencia</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>Aceptar</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Cancelar</translation>
        </message>
        <message>
            <source>Limit Transfer</source>
            <translation>Limitar transferencia</translation>
        </message>
        <message>
            <source>Limit To</source>
            <translation>Limitar a</translation>
        </message>
    </context>
    <context>
        <name>MainWindow</name>
        <message>
            <source>&amp;File</source>
            <translation>&amp;Archivo</translation>
        </message>
        <message>
            <source>New Connection	Ctrl+T</source>
            <translation>Nueva conexión	Ctrl+T</translation>
        </message>
        <message>
            <source>Cancel Server Requests</source>
            <translation>Cancelar las solicitudes al servidor</translation>
        </message>
        <message>
            <source>Settings</source>
            <translation>Ajustes</translation>
        </message>
        <message>
            <source>Exit</source>
            <translation>Salir</translation>
        </message>
        <message>
            <source>&amp;Language</source>
            <translation>&amp;Idioma</translation>
        </message>
        <message>
            <source>&amp;Help</source>
            <translation>Ay&amp;uda</translation>
        </message>
        <message>
            <source>Check for updates...</source>
            <translation>Buscar actualizaciones...</translation>
        </message>
        <message>
            <source>Report a bug...</source>
            <translation>Informar de un error...</translation>
        </message>
        <message>
            <source>Vantorel help...</source>
            <translation>Ayuda de Vantorel...</translation>
        </message>
        <message>
            <source>About Vantorel...</source>
            <translation>Acerca de Vantorel...</translation>
        </message>
        <message>
            <source>Click the &lt;b&gt;+&lt;/b&gt; to connect to a Vantorel</source>
            <translation>Haga clic en &lt;b&gt;+&lt;/b&gt; para conectarse a un Vantorel</translation>
        </message>
        <message>
            <source>Transfers</source>
            <translation>Transferencias</translation>
        </message>
        <message>
            <source>Successful Transfers</source>
            <translation>Transferencias correctas</translation>
        </message>
        <message>
            <source>Failed Transfers</source>
            <translation>Transferencias fallidas</translation>
        </message>
        <message>
            <source>Watch Folders</source>
            <translation>Carpetas vigiladas</translation>
        </message>
        <message>
            <source>Vantorel Server Activity</source>
            <translation>Actividad del servidor Vantorel</translation>
        </message>
        <message>
            <source>Information</source>
            <translation>Información</translation>
        </message>
        <message>
            <source>Powered by</source>
            <translation>Con la tecnología de</translation>
        </message>
    </context>
    <context>
        <name>MessageBoxWindow</name>
        <message>
            <source>OK</source>
            <translation>Aceptar</translation>
        </message>
        <message>
            <source>Yes</source>
            <translation>Sí</translation>
        </message>
        <message>
            <source>No</source>
            <translation>No</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Cancelar</translation>
        </message>
    </context>
    <context>
        <name>NewFilterWindow</name>
        <message>
            <source>OK</source>
            <translation>Aceptar</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Cancelar</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Nombre</translation>
        </message>
        <message>
            <source>Description</source>
            <translation>Descripción</translation>
        </message>
        <message>
            <source>Match all rules</source>
            <translation>Cumplir todas las reglas</translation>
        </message>
        <message>
            <source>Match any rules</source>
            <translation>Cumplir cualquier regla</translation>
        </message>
        <message>
            <source>Exclude files where</source>
            <translation>Excluir archivos cuyo</translation>
        </message>
        <message>
            <source>Add rule</source>
            <translation>Añadir regla</translation>
        </message>
        <message>
            <source>Path</source>
            <translation>Ruta</translation>
        </message>
        <message>
            <source>Directory</source>
            <translation>Carpeta</translation>
        </message>
        <message>
            <source>Filename</source>
            <translation>Nombre de archivo</translation>
        </message>
        <message>
            <source>Extension</source>
            <translation>Extensión</translation>
        </message>
        <message>
            <source>Matches</source>
            <translation>Coincide con</translation>
        </message>
        <message>
            <source>Does not match</source>
            <translation>No coincide</translation>
        </message>
        <message>
            <source>Contains</source>
            <translation>Contiene</translation>
        </message>
        <message>
            <source>Does not contain</source>
            <translation>No contiene</translation>
        </message>
    </context>
    <context>
        <name>NewNotificationWindow</name>
        <message>
            <source>OK</source>
            <translation>Aceptar</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Cancelar</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Nombre</translation>
        </message>
        <message>
            <source>Custom Message</source>
            <translation>Mensaje personalizado</translation>
        </message>
        <message>
            <source>Allow HTML tags</source>
            <translation>Permitir etiquetas HTML</translation>
        </message>
        <message>
            <source>Include Download Link</source>
            <translation>Incluir enlace de descarga</translation>
        </message>
        <message>
            <source>When a transfer completes, email</source>
            <translation>Cuando una transferencia termine, enviar correo a</translation>
        </message>
        <message>
            <source>If a transfer fails, email</source>
            <translation>Si una transferencia falla, enviar correo a</translation>
        </message>
        <message>
            <source>Separate multiple email addresses with a comma</source>
            <translation>Separe varias direcciones de correo con una coma</translation>
        </message>
    </context>
    <context>
        <name>NewUserWindow</name>
        <message>
            <source>OK</source>
            <translation>Aceptar</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Cancelar</translation>
        </message>
        <message>
            <source>Username</source>
            <translation>Nombre de usuario</translation>
        </message>
        <message>
            <source>Password</source>
            <translation>Contraseña</translation>
        </message>
        <message>
            <source>Verify password</source>
            <translation>Confirmar contraseña</translation>
        </message>
    </context>
    <context>
        <name>NotificationsWindow</name>
        <message>
            <source>Notifications</source>
            <translation>Notificaciones</translation>
        </message>
        <message>
            <source>Edit</source>
            <translation>Editar</translation>
        </message>
        <message>
            <source>Edit Notification</source>
            <translation>Editar notificación</translation>
        </message>
        <message>
            <source>New Notification</source>
            <translation>Nueva notificación</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>Aceptar</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Nombre</translation>
        </message>
    </context>
    <context>
        <name>QObject</name>
        <message>
            <source>Must specify at least one file or directory to transfer.</source>
            <translation>Debe indicar al menos un archivo o carpeta para transferir.</translation>
        </message>
        <message>
            <source>The source file list should not be empty.</source>
            <translation>La lista de archivos de origen no debe estar vacía.</translation>
        </message>
        <message>
            <source>At least one item in the list is not a relative path.</source>
            <translation>Al menos un elemento de la lista no es una ruta relativa.</translation>
        </message>
        <message>
            <source>Cannot locate mount point for transfer.</source>
            <translation>No se encuentra el punto de montaje para la transferencia.</translation>
        </message>
        <message>
            <source>The requested mount point is not available on the remote server.</source>
            <translation>El punto de montaje solicitado no está disponible en el servidor remoto.</translation>
        </message>
        <message>
            <source>The Vantorel Server is out of date, please update it.</source>
            <translation>El servidor Vantorel está desactualizado; actualícelo.</translation>
        </message>
        <message>
            <source>Cannot get status, not currently connected to a Vantorel server.</source>
            <translation>No se puede obtener el estado; no hay conexión con ningún servidor Vantorel.</translation>
        </message>
        <message>
            <source>Cannot create directory, the relative path must be specified.</source>
            <translation>No se puede crear la carpeta; debe indicarse la ruta relativa.</translation>
        </message>
        <message>
            <source>Cannot remove files, the relative path must be specified.</source>
            <translation>No se pueden eliminar los archivos; debe indicarse la ruta relativa.</translation>
        </message>
        <message>
            <source>From date must be specified.</source>
            <translation>Debe indicarse la fecha inicial.</translation>
        </message>
        <message>
            <source>To date must be specified.</source>
            <translation>Debe indicarse la fecha final.</translation>
        </message>
        <message>
            <source>Start date must be before the end date.</source>
            <translation>La fecha inicial debe ser anterior a la fecha final.</translation>
        </message>
        <message>
            <source>Maximum UDP segment size must be in the range [1024, 9000].</source>
            <translation>El tamaño máximo de segmento UDP debe estar en el intervalo [1024, 9000].</translation>
        </message>
        <message>
            <source>The server does not support UDP transfers, please update the server software.</source>
            <translation>El servidor no admite transferencias UDP; actualice el software del servidor.</translation>
        </message>
        <message>
            <source>Server-To-Server transfers are not currently implemented.</source>
            <translation>Las transferencias de servidor a servidor no están disponibles por ahora.</translation>
        </message>
        <message>
            <source>Not expecting the local file system to be on the right (destination) side of the user interface.</source>
            <translation>El sistema de archivos local no puede estar en el lado derecho (destino) de la interfaz.</translation>
        </message>
        <message>
            <source>Unable to transfer files.</source>
            <translation>No se pueden transferir los archivos.</translation>
        </message>
        <message>
            <source>Must specify the remote server host address.</source>
            <translation>Debe indicar la dirección del servidor remoto.</translation>
        </message>
        <message>
            <source>Username must be specified.</source>
            <translation>Debe indicarse el nombre de usuario.</translation>
        </message>
        <message>
            <source>Password must be specified.</source>
            <translation>Debe indicarse la contraseña.</translation>
        </message>
        <message>
            <source>The Vantorel server is running an old version of software that is no longer compatible.</source>
            <translation>El servidor Vantorel ejecuta una versión antigua del software que ya no es compatible.</translation>
        </message>
        <message>
            <source>Cannot save the updated list of shares to the remote server.</source>
            <translation>No se puede guardar la lista actualizada de recursos compartidos en el servidor remoto.</translation>
        </message>
        <message>
            <source>Cannot save the updated list of users to the remote server.</source>
            <translation>No se puede guardar la lista actualizada de usuarios en el servidor remoto.</translation>
        </message>
        <message>
            <source>Cannot establish a new bandwidth limit.</source>
            <translation>No se puede establecer un nuevo límite de ancho de banda.</translation>
        </message>
        <message>
            <source>Cannot determine the current bandwidth limit.</source>
            <translation>No se puede determinar el límite actual de ancho de banda.</translation>
        </message>
        <message>
            <source>Cannot add initial tab for the local computer.</source>
            <translation>No se puede añadir la pestaña inicial del equipo local.</translation>
        </message>
        <message>
            <source>Cannot transfer items.</source>
            <translation>No se pueden transferir los elementos.</translation>
        </message>
        <message>
            <source>Unable to remove or cancel transfer.</source>
            <translation>No se puede quitar ni cancelar la transferencia.</translation>
        </message>
        <message>
            <source>Cannot activate tab.</source>
            <translation>No se puede activar la pestaña.</translation>
        </message>
        <message>
            <source>Error closing tab.</source>
            <translation>Error al cerrar la pestaña.</translation>
        </message>
        <message>
            <source>Cannot reset password.</source>
            <translation>No se puede restablecer la contraseña.</translation>
        </message>
        <message>
            <source>Cannot add share.</source>
            <translation>No se puede añadir el recurso compartido.</translation>
        </message>
        <message>
            <source>Cannot select directory.</source>
            <translation>No se puede seleccionar la carpeta.</translation>
        </message>
        <message>
            <source>Unable to rename item.</source>
            <translation>No se puede cambiar el nombre del elemento.</translation>
        </message>
        <message>
            <source>Unable to delete item.</source>
            <translation>No se puede eliminar el elemento.</translation>
        </message>
        <message>
            <source>Unable to create new folder.</source>
            <translation>No se puede crear la carpeta nueva.</translation>
        </message>
        <message>
            <source>Unable to refresh file listing.</source>
            <translation>No se puede actualizar la lista de archivos.</translation>
        </message>
        <message>
            <source>Cannot connect to remote server.</source>
            <translation>No se puede conectar con el servidor remoto.</translation>
        </message>
        <message>
            <source>Cannot save configuration to remote server.</source>
            <translation>No se puede guardar la configuración en el servidor remoto.</translation>
        </message>
        <message>
            <source>Cannot get configuration from remote server.</source>
            <translation>No se puede obtener la configuración del servidor remoto.</translation>
        </message>
        <message>
            <source>Cannot get the transfer report from the remote server.</source>
            <translation>No se puede obtener el informe de transferencias del servidor remoto.</translation>
        </message>
        <message>
            <source>Cannot request new watch folder data.</source>
            <translation>No se pueden solicitar los datos de la carpeta vigilada.</translation>
        </message>
        <message>
            <source>Unknown error</source>
            <translation>Error desconocido</translation>
        </message>
        <message>
            <source>Unlimited</source>
            <translation>Ilimitado</translation>
        </message>
        <message>
            <source>Unknown</source>
            <translation>Desconocido</translation>
        </message>
        <message>
            <source>Login</source>
            <translation>Iniciar sesión</translation>
        </message>
        <message>
            <source>Login error</source>
            <translation>Error de inicio de sesión</translation>
        </message>
        <message>
            <source>Logout</source>
            <translation>Cerrar sesión</translation>
        </message>
        <message>
            <source>Upload</source>
            <translation>Subir</translation>
        </message>
        <message>
            <source>Download</source>
            <translation>Descargar</translation>
        </message>
        <message>
            <source>Create</source>
            <translation>Crear</translation>
        </message>
        <message>
            <source>Rename</source>
            <translation>Cambiar nombre</translation>
        </message>
        <message>
            <source>Delete</source>
            <translation>Eliminar</translation>
        </message>
        <message>
            <source>The server did not accept the user name and password.</source>
            <translation>El servidor no aceptó el nombre de usuario y la contraseña.</translation>
        </message>
        <message>
            <source>The server cannot check the login now. Try again later.</source>
            <translation>El servidor no puede comprobar el inicio de sesión ahora. Vuelva a intentarlo más tarde.</translation>
        </message>
        <message>
            <source>The certificate of server %1 has changed since the first connection (SHA-256 %2, expected %3). Someone may be intercepting the connection. If the server's certificate was rightly replaced, remove the line for %4 from %5 and connect again.</source>
            <translation>El certificado del servidor %1 ha cambiado desde la primera conexión (SHA-256 %2, se esperaba %3). Alguien podría estar interceptando la conexión. Si el certificado del servidor se reemplazó legítimamente, elimine la línea de %4 en %5 y vuelva a conectar.</translation>
        </message>
        <message>
            <source>User %1 already has as many sessions as the server allows for one user (%2). Close one of them and try again.</source>
            <translation>El usuario %1 ya tiene tantas sesiones como el servidor permite a un usuario (%2). Cierre una de ellas y vuelva a intentarlo.</translation>
        </message>
        <message>
            <source>The server already has as many sessions as it allows (%1). Try again later.</source>
            <translation>El servidor ya tiene tantas sesiones como permite (%1). Vuelva a intentarlo más tarde.</translation>
        </message>
        <message>
            <source>The server already has as many sessions as it allows ordinary accounts (%1).</source>
            <translation>El servidor ya tiene tantas sesiones como permite a las cuentas ordinarias (%1).</translation>
        </message>
        <message>
            <source>The server already has as many sessions as it allows ordinary accounts on its own machine (%1).</source>
            <translation>El servidor ya tiene tantas sesiones como permite a las cuentas ordinarias en su propio equipo (%1).</translation>
        </message>
        <message>
            <source>The server already has as many sessions as it allows from another machine (%1).</source>
            <translation>El servidor ya tiene tantas sesiones como permite desde otro equipo (%1).</translation>
        </message>
        <message>
            <source>The other sessions (%1) are kept for administrators.</source>
            <translation>Las demás sesiones (%1) están reservadas para los administradores.</translation>
        </message>
        <message>
            <source>The other sessions (%1) are kept for the server's own machine.</source>
            <translation>Las demás sesiones (%1) están reservadas para el propio equipo del servidor.</translation>
        </message>
        <message>
            <source>The other sessions (%1) are kept for administrators and for the server's own machine.</source>
            <translation>Las demás sesiones (%1) están reservadas para los administradores y para el propio equipo del servidor.</translation>
        </message>
        <message>
            <source>Try again later.</source>
            <translation>Vuelva a intentarlo más tarde.</translation>
        </message>
        <message>
            <source>No Vantorel server is listening at %1, port %2.</source>
            <translation>Ningún servidor Vantorel escucha en %1, puerto %2.</translation>
        </message>
        <message>
            <source>Two of the items to upload would arrive at the same path, %1. Upload them separately or rename one of them.</source>
            <translation>Dos de los elementos que se van a subir llegarían a la misma ruta, %1. Súbalos por separado o cambie el nombre de uno de ellos.</translation>
        </message>
        <message>
            <source>The watch folders have stopped. The program's log says why.</source>
            <translation>Las carpetas vigiladas se han detenido. El registro del programa indica el motivo.</translation>
        </message>
        <message>
            <source>The new password is set, but the program could not note that the welcome is done: %1</source>
            <translation>La nueva contraseña está establecida, pero el programa no pudo anotar que la bienvenida ha terminado: %1</translation>
        </message>
        <message>
            <source>The program could not note that the welcome is done, so it comes again at the next start: %1</source>
            <translation>El programa no pudo anotar que la bienvenida ha terminado, por lo que aparecerá de nuevo en el próximo inicio: %1</translation>
        </message>
        <message>
            <source>The share &quot;%1&quot; was not added: %2</source>
            <translation>No se añadió el recurso compartido «%1»: %2</translation>
        </message>
        <message>
            <source>The server answered: %1</source>
            <translation>El servidor respondió: %1</translation>
        </message>
        <message>
            <source>The program listening at %1 is not this computer's Vantorel server: its certificate is not the one in %2. The password was not sent to it.</source>
            <translation>El programa que escucha en %1 no es el servidor Vantorel de este equipo: su certificado no es el de %2. No se le envió la contraseña.</translation>
        </message>
        <message>
            <source>The program listening at %1 could not be checked against the certificate of this computer's Vantorel server, %2: %3. The password was not sent to it.</source>
            <translation>No se pudo comprobar el programa que escucha en %1 con el certificado del servidor Vantorel de este equipo, %2: %3. No se le envió la contraseña.</translation>
        </message>
    </context>
    <context>
        <name>ResetPasswordWindow</name>
        <message>
            <source>OK</source>
            <translation>Aceptar</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Cancelar</translation>
        </message>
        <message>
            <source>New password</source>
            <translation>Nueva contraseña</translation>
        </message>
        <message>
            <source>Verify password</source>
            <translation>Confirmar contraseña</translation>
        </message>
    </context>
    <context>
        <name>SettingsBookmarksTab</name>
        <message>
            <source>Warning</source>
            <translation>Advertencia</translation>
        </message>
        <message>
            <source>Do you want to delete this bookmark?</source>
            <translation>¿Desea eliminar este marcador?</translation>
        </message>
        <message>
            <source>Server</source>
            <translation>Servidor</translation>
        </message>
        <message>
            <source>Username</source>
            <translation>Nombre de usuario</translation>
        </message>
    </context>
    <context>
        <name>SettingsGeneralTab</name>
        <message>
            <source>Do not prompt for a job name</source>
            <translation>No pedir un nombre de trabajo</translation>
        </message>
        <message>
            <source>Dark theme</source>
            <translation>Tema oscuro</translation>
        </message>
        <message>
            <source>Show left file browser</source>
            <translation>Mostrar el explorador izquierdo</translation>
        </message>
        <message>
            <source>Show right file browser</source>
            <translation>Mostrar el explorador derecho</translation>
        </message>
        <message>
            <source>Show both file browsers</source>
            <translation>Mostrar ambos exploradores</translation>
        </message>
        <message>
            <source>Show lower panel area</source>
            <translation>Mostrar el panel inferior</translation>
        </message>
    </context>
    <context>
        <name>SettingsWindow</name>
        <message>
            <source>Settings</source>
            <translation>Ajustes</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>Aceptar</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Cancelar</translation>
        </message>
        <message>
            <source>Apply</source>
            <translation>Aplicar</translation>
        </message>
        <message>
            <source>General</source>
            <translation>General</translation>
        </message>
        <message>
            <source>Bookmarks</source>
            <translation>Marcadores</translation>
        </message>
    </context>
    <context>
        <name>SharesTab</name>
        <message>
            <source>Add Share</source>
            <translation>Añadir recurso compartido</translation>
        </message>
        <message>
            <source>Edit Share</source>
            <translation>Editar recurso compartido</translation>
        </message>
        <message>
            <source>Error</source>
            <translation>Error</translation>
        </message>
        <message>
            <source>Cannot remove share, the following user(s) are currently locked to it:</source>
            <translation>No se puede quitar el recurso compartido, los siguientes usuarios están limitados a él:</translation>
        </message>
        <message>
            <source>Warning</source>
            <translation>Advertencia</translation>
        </message>
        <message>
            <source>Are you sure you want to remove the selected share?</source>
            <translation>¿Seguro que desea quitar el recurso compartido seleccionado?</translation>
        </message>
        <message>
            <source>Shares</source>
            <translation>Recursos compartidos</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Nombre</translation>
        </message>
        <message>
            <source>Path</source>
            <translation>Ruta</translation>
        </message>
        <message>
            <source>Add...</source>
            <translation>Añadir...</translation>
        </message>
        <message>
            <source>Edit</source>
            <translation>Editar</translation>
        </message>
    </context>
    <context>
        <name>SimpleTransferButtons</name>
        <message>
            <source>Download</source>
            <translation>Descargar</translation>
        </message>
        <message>
            <source>Upload</source>
            <translation>Subir</translation>
        </message>
        <message>
            <source>Advanced Mode</source>
            <translation>Modo avanzado</translation>
        </message>
    </context>
    <context>
        <name>SuccessfulTransfersTab</name>
        <message>
            <source>Job Name</source>
            <translation>Nombre del trabajo</translation>
        </message>
        <message>
            <source>Source</source>
            <translation>Origen</translation>
        </message>
        <message>
            <source>Destination</source>
            <translation>Destino</translation>
        </message>
        <message>
            <source>Size</source>
            <translation>Tamaño</translation>
        </message>
        <message>
            <source>Started</source>
            <translation>Iniciado</translation>
        </message>
        <message>
            <source>Finished</source>
            <translation>Finalizado</translation>
        </message>
        <message>
            <source>Average Speed</source>
            <translation>Velocidad media</translation>
        </message>
        <message>
            <source>Clear History</source>
            <translation>Borrar historial</translation>
        </message>
    </context>
    <context>
        <name>TransferReportWindow</name>
        <message>
            <source>Transfer Report</source>
            <translation>Informe de transferencias</translation>
        </message>
        <message>
            <source>Close</source>
            <translation>Cerrar</translation>
        </message>
        <message>
            <source>Period</source>
            <translation>Periodo</translation>
        </message>
        <message>
            <source>From</source>
            <translation>Desde</translation>
        </message>
        <message>
            <source>To</source>
            <translation>Hasta</translation>
        </message>
        <message>
            <source>Users</source>
            <translation>Usuarios</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Nombre</translation>
        </message>
        <message>
            <source>Start</source>
            <translation>Iniciar</translation>
        </message>
        <message>
            <source>Action</source>
            <translation>Acción</translation>
        </message>
        <message>
            <source>User</source>
            <translation>Usuario</translation>
        </message>
        <message>
            <source>Host</source>
            <translation>Host</translation>
        </message>
        <message>
            <source>Transfer Started</source>
            <translation>Transferencia iniciada</translation>
        </message>
        <message>
            <source>Duration</source>
            <translation>Duración</translation>
        </message>
        <message>
            <source>Size</source>
            <translation>Tamaño</translation>
        </message>
        <message>
            <source>Export...</source>
            <translation>Exportar...</translation>
        </message>
    </context>
    <context>
        <name>TransferSettingsWindow</name>
        <message>
            <source>Job Name</source>
            <translation>Nombre del trabajo</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>Aceptar</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Cancelar</translation>
        </message>
        <message>
            <source>Source</source>
            <translation>Origen</translation>
        </message>
        <message>
            <source>Destination</source>
            <translation>Destino</translation>
        </message>
        <message>
            <source>Do not prompt for a job name again</source>
            <translation>No volver a pedir un nombre de trabajo</translation>
        </message>
    </context>
    <context>
        <name>TransfersTab</name>
        <message>
            <source>Warning</source>
            <translation>Advertencia</translation>
        </message>
        <message>
            <source>Are you sure you want to cancel this transfer?</source>
            <translation>¿Seguro que desea cancelar esta transferencia?</translation>
        </message>
        <message>
            <source>Are you sure you want to remove this transfer?</source>
            <translation>¿Seguro que desea quitar esta transferencia?</translation>
        </message>
        <message>
            <source>Status</source>
            <translation>Estado</translation>
        </message>
        <message>
            <source>Job Name</source>
            <translation>Nombre del trabajo</translation>
        </message>
        <message>
            <source>Source</source>
            <translation>Origen</translation>
        </message>
        <message>
            <source>Destination</source>
            <translation>Destino</translation>
        </message>
        <message>
            <source>Added</source>
            <translation>Añadido</translation>
        </message>
    </context>
    <context>
        <name>TransfersTabDialContainer</name>
        <message>
            <source>Warning</source>
            <translation>Advertencia</translation>
        </message>
        <message>
            <source>Are you sure you want to stop this transfer?</source>
            <translation>¿Seguro que desea detener esta transferencia?</translation>
        </message>
        <message>
            <source>Source</source>
            <translation>Origen</translation>
        </message>
        <message>
            <source>Destination</source>
            <translation>Destino</translation>
        </message>
        <message>
            <source>Edit</source>
            <translation>Editar</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Cancelar</translation>
        </message>
    </context>
    <context>
        <name>UsersTab</name>
        <message>
            <source>New User</source>
            <translation>Nuevo usuario</translation>
        </message>
        <message>
            <source>Duplicate User</source>
            <translation>Duplicar usuario</translation>
        </message>
        <message>
            <source>Error</source>
            <translation>Error</translation>
        </message>
        <message>
            <source>Cannot remove the last administrative user account.</source>
            <translation>No se puede quitar la última cuenta de administrador.</translation>
        </message>
        <message>
            <source>Warning</source>
            <translation>Advertencia</translation>
        </message>
        <message>
            <source>Are you sure you want to remove the selected user?</source>
            <translation>¿Seguro que desea quitar el usuario seleccionado?</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Nombre</translation>
        </message>
        <message>
            <source>Duplicate</source>
            <translation>Duplicar</translation>
        </message>
        <message>
            <source>Allow user to administer this server</source>
            <translation>Permitir que el usuario administre este servidor</translation>
        </message>
        <message>
            <source>Lock user to share</source>
            <translation>Limitar el usuario al recurso compartido</translation>
        </message>
        <message>
            <source>Read only access</source>
            <translation>Acceso de solo lectura</translation>
        </message>
        <message>
            <source>Limit upload speed</source>
            <translation>Limitar velocidad de subida</translation>
        </message>
        <message>
            <source>Unlimited</source>
            <translation>Ilimitado</translation>
        </message>
        <message>
            <source>Limit download speed</source>
            <translation>Limitar velocidad de descarga</translation>
        </message>
        <message>
            <source>Account expiry</source>
            <translation>Caducidad de la cuenta</translation>
        </message>
        <message>
            <source>Disable account</source>
            <translation>Deshabilitar cuenta</translation>
        </message>
        <message>
            <source>Reset Password</source>
            <translation>Restablecer contraseña</translation>
        </message>
    </context>
    <context>
        <name>Vantorel::Applications::TolvanrixGui::ViewModels::Connect::ConnectViewModel</name>
        <message>
            <source>Could not connect.</source>
            <translation>No se pudo conectar.</translation>
        </message>
    </context>
    <context>
        <name>Vantorel::Applications::TolvanrixGui::ViewModels::MainViewModel</name>
        <message>
            <source>Unable to load main window.</source>
            <translation>No se puede cargar la ventana principal.</translation>
        </message>
        <message>
            <source>Cannot determine suggested name for a new transfer.</source>
            <translation>No se puede proponer un nombre para la nueva transferencia.</translation>
        </message>
        <message>
            <source>Cannot submit file/folder items for transfer.</source>
            <translation>No se pueden enviar los archivos y carpetas para su transferencia.</translation>
        </message>
        <message>
            <source>New File Tab Activation Notification failed.</source>
            <translation>No se pudo notificar la activación de la pestaña.</translation>
        </message>
        <message>
            <source>Attempt to notify the removal of an existing file browser tab failed.</source>
            <translation>No se pudo notificar el cierre de la pestaña.</translation>
        </message>
        <message>
            <source>Cannot remove or cancel transfer.</source>
            <translation>No se puede quitar ni cancelar la transferencia.</translation>
        </message>
        <message>
            <source>Cannot add new Watch Folder.</source>
            <translation>No se puede añadir la carpeta vigilada.</translation>
        </message>
        <message>
            <source>Cannot cancel the server requests in progress.</source>
            <translation>No se pueden cancelar las solicitudes al servidor en curso.</translation>
        </message>
        <message>
            <source>Cannot request new transfer rate.</source>
            <translation>No se puede consultar la velocidad de transferencia.</translation>
        </message>
        <message>
            <source>Cannot set new transfer rate.</source>
            <translation>No se puede establecer la nueva velocidad de transferencia.</translation>
        </message>
        <message>
            <source>Cannot get version string.</source>
            <translation>No se puede obtener la versión.</translation>
        </message>
        <message>
            <source>Cannot get version for web string.</source>
            <translation>No se puede obtener la versión para la comprobación de actualizaciones.</translation>
        </message>
        <message>
            <source>Cannot determine if we can start a new upload.</source>
            <translation>No se puede determinar si es posible iniciar una subida.</translation>
        </message>
        <message>
            <source>Cannot determine if we can start a new download.</source>
            <translation>No se puede determinar si es posible iniciar una descarga.</translation>
        </message>
    </context>
    <context>
        <name>Vantorel::Applications::TolvanrixGui::ViewModels::Session::FileBrowser::FileBrowserViewModel</name>
        <message>
            <source> of </source>
            <translation> de </translation>
        </message>
        <message>
            <source>Cannot display files for mount point.</source>
            <translation>No se pueden mostrar los archivos del punto de montaje.</translation>
        </message>
        <message>
            <source>Cannot select directory.</source>
            <translation>No se puede seleccionar la carpeta.</translation>
        </message>
        <message>
            <source>Cannot rename file or folder.</source>
            <translation>No se puede cambiar el nombre del archivo o carpeta.</translation>
        </message>
        <message>
            <source>Cannot create new folder.</source>
            <translation>No se puede crear la carpeta nueva.</translation>
        </message>
        <message>
            <source>Cannot delete selected file/folders.</source>
            <translation>No se pueden eliminar los archivos/carpetas seleccionados.</translation>
        </message>
    </context>
    <context>
        <name>Vantorel::Applications::TolvanrixGui::ViewModels::Session::TransferReport::TransferReportItemsViewModel</name>
        <message>
            <source>day(s)</source>
            <translation>día(s)</translation>
        </message>
    </context>
    <context>
        <name>Vantorel::Applications::TolvanrixGui::ViewModels::Session::TransferReport::TransferReportUsersViewModel</name>
        <message>
            <source>All Users</source>
            <translation>Todos los usuarios</translation>
        </message>
    </context>
    <context>
        <name>Vantorel::Applications::TolvanrixGui::ViewModels::Session::Transfers::TransfersViewModel</name>
        <message>
            <source>Finalizing...</source>
            <translation>Finalizando...</translation>
        </message>
        <message>
            <source>Bandwidth: </source>
            <translation>Ancho de banda: </translation>
        </message>
        <message>
            <source>Copying </source>
            <translation>Copiando </translation>
        </message>
        <message>
            <source> of </source>
            <translation> de </translation>
        </message>
    </context>
    <context>
        <name>Vantorel::Applications::TolvanrixGui::ViewModels::Session::Welcome::WelcomeViewModel</name>
        <message>
            <source>A share name cannot be only blanks.</source>
            <translation>Un nombre de recurso compartido no puede ser solo espacios.</translation>
        </message>
        <message>
            <source>A share name cannot hold &quot;/&quot; or &quot;\&quot;, nor be &quot;.&quot; or &quot;..&quot;.</source>
            <translation>Un nombre de recurso compartido no puede contener &quot;/&quot; ni &quot;\&quot;, ni ser &quot;.&quot; o &quot;..&quot;.</translation>
        </message>
        <message>
            <source>The folder must be a full path, beginning with &quot;/&quot;.</source>
            <translation>La carpeta debe ser una ruta completa que empiece por &quot;/&quot;.</translation>
        </message>
        <message>
            <source>The folder cannot hold a NUL character.</source>
            <translation>La carpeta no puede contener un carácter NUL.</translation>
        </message>
        <message>
            <source>Another share already has this name.</source>
            <translation>Otro recurso compartido ya tiene este nombre.</translation>
        </message>
    </context>
    <context>
        <name>WatchFolderSetupWindow</name>
        <message>
            <source>Watch Folder Setup</source>
            <translation>Configurar carpeta vigilada</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>Aceptar</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Cancelar</translation>
        </message>
        <message>
            <source>Watch Folder Name</source>
            <translation>Nombre de la carpeta vigilada</translation>
        </message>
        <message>
            <source>Source</source>
            <translation>Origen</translation>
        </message>
        <message>
            <source>Destination</source>
            <translation>Destino</translation>
        </message>
        <message>
            <source>Copy directories recursively</source>
            <translation>Copiar carpetas de forma recursiva</translation>
        </message>
    </context>
    <context>
        <name>WatchFoldersTab</name>
        <message>
            <source>Warning</source>
            <translation>Advertencia</translation>
        </message>
        <message>
            <source>Are you sure you want to delete this Watch Folder?</source>
            <translation>¿Seguro que desea eliminar esta carpeta vigilada?</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Nombre</translation>
        </message>
        <message>
            <source>Source</source>
            <translation>Origen</translation>
        </message>
        <message>
            <source>Destination</source>
            <translation>Destino</translation>
        </message>
        <message>
            <source>Added</source>
            <translation>Añadido</translation>
        </message>
        <message>
            <source>Recursive</source>
            <translation>Recursivo</translation>
        </message>
        <message>
            <source>Connection</source>
            <translation>Conexión</translation>
        </message>
    </context>
    <context>
        <name>WelcomeWindow</name>
        <message>
            <source>Welcome</source>
            <translation>Bienvenido</translation>
        </message>
        <message>
            <source>Getting Started</source>
            <translation>Primeros pasos</translation>
        </message>
        <message>
            <source>First up, enter a password for the ‘Admin’ user account.</source>
            <translation>Primero, introduzca una contraseña para la cuenta ‘Admin’.</translation>
        </message>
        <message>
            <source>Password</source>
            <translation>Contraseña</translation>
        </message>
        <message>
            <source>Confirm Password</source>
            <translation>Confirmar contraseña</translation>
        </message>
        <message>
            <source>Quit</source>
            <translation>Salir</translation>
        </message>
        <message>
            <source>Next</source>
            <translation>Siguiente</translation>
        </message>
        <message>
            <source>Share a folder</source>
            <translation>Compartir una carpeta</translation>
        </message>
        <message>
            <source>If you want other Vantorel users to have access to files on this computer, select a folder to share and give it a name.</source>
            <translation>Si desea que otros usuarios de Vantorel accedan a los archivos de este equipo, seleccione una carpeta para compartir y asígnele un nombre.</translation>
        </message>
        <message>
            <source>Share</source>
            <translation>Recurso compartido</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Nombre</translation>
        </message>
        <message>
            <source>You can add more shares or remove them at any time by clicking &lt;b&gt;Configure&lt;/b&gt; in the </source>
            <translation>Puede añadir o quitar recursos compartidos en cualquier momento haciendo clic en &lt;b&gt;Configurar&lt;/b&gt; en la pestaña </translation>
        </message>
        <message>
            <source> tab.</source>
            <translation>.</translation>
        </message>
        <message>
            <source>Skip</source>
            <translation>Omitir</translation>
        </message>
        <message>
            <source>All Done!</source>
            <translation>¡Listo!</translation>
        </message>
        <message>
            <source>You can now connect to other Vantorels with the plus button in the top right corner of the main window.</source>
            <translation>Ahora puede conectarse a otros Vantorel con el botón más de la esquina superior derecha de la ventana principal.</translation>
        </message>
        <message>
            <source>If your system is running a firewall, you will need to add exceptions for ports TCP &lt;b&gt;30303-30304&lt;/b&gt; and UDP &lt;b&gt;5001-5009&lt;/b&gt;.</source>
            <translation>Si su sistema usa un cortafuegos, añada excepciones para los puertos TCP &lt;b&gt;30303-30304&lt;/b&gt; y UDP &lt;b&gt;5001-5009&lt;/b&gt;.</translation>
        </message>
        <message>
            <source>You can configure users and shares by clicking &lt;b&gt;Configure&lt;/b&gt; in the </source>
            <translation>Puede configurar usuarios y recursos compartidos haciendo clic en &lt;b&gt;Configurar&lt;/b&gt; en la pestaña </translation>
        </message>
        <message>
            <source> tab, or for more information see &lt;b&gt;Vantorel Help&lt;/b&gt; in the &lt;b&gt;Help&lt;/b&gt; menu.</source>
            <translation>, o consultar la &lt;b&gt;Ayuda de Vantorel&lt;/b&gt; en el menú &lt;b&gt;Ayuda&lt;/b&gt;.</translation>
        </message>
        <message>
            <source>Close</source>
            <translation>Cerrar</translation>
        </message>
        <message>
            <source>A password cannot contain blanks.</source>
            <translation>Una contraseña no puede contener espacios.</translation>
        </message>
    </context>
</TS>
