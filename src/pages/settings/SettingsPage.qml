import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmaron.Components
import Velmaron.Settings

// The president's settings: the club's and the account's information, the password
// change, notification switches, information on the service, and the sign-out.
Page {
    id: page

    property clubValue club

    title: "Paramètres"
    header: AppBar {
        title: page.title
    }
    background: Rectangle { color: Theme.background }

    SettingsPageState {
        id: settings
        club: page.club
        onProfileDialogRequested: profileDialog.open()
        onSecurityDialogRequested: securityDialog.open()
        onSecurityCloseRequested: securityDialog.close()
        onNotificationsDialogRequested: notificationsDialog.open()
    }

    component Divider: Rectangle {
        Layout.fillWidth: true
        Layout.leftMargin: 76
        implicitHeight: 1
        color: Theme.outlineVariant
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: column.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: (scroller.width - width) / 2
            y: 24
            width: Math.min(760, scroller.width - 48)
            spacing: 16

            Card {
                padding: 0
                SettingsEntry {
                    width: parent.width
                    avatar: true
                    iconName: "groups"
                    text: settings.clubName
                    subtitle: "Informations du club"
                    onClicked: clubDialog.open()
                }
            }
            Card {
                padding: 0
                ColumnLayout {
                    width: parent.width
                    spacing: 0
                    SettingsEntry {
                        Layout.fillWidth: true
                        iconName: "person"
                        text: "Profil du président"
                        subtitle: "Informations du compte connecté"
                        onClicked: settings.showPresidentProfile()
                    }
                    Divider {}
                    SettingsEntry {
                        Layout.fillWidth: true
                        iconName: "shield"
                        text: "Sécurité"
                        subtitle: "Compte et authentification"
                        onClicked: settings.showSecurity()
                    }
                }
            }
            Card {
                padding: 0
                ColumnLayout {
                    width: parent.width
                    spacing: 0
                    SettingsEntry {
                        Layout.fillWidth: true
                        iconName: "notifications"
                        text: "Notifications"
                        subtitle: "Préférences de notifications"
                        onClicked: settings.showNotifications()
                    }
                    Divider {}
                    SettingsEntry {
                        Layout.fillWidth: true
                        iconName: "sync"
                        text: "Synchronisation"
                        subtitle: settings.syncEntrySubtitle
                        onClicked: syncDialog.open()
                    }
                }
            }
            Card {
                padding: 0
                SettingsEntry {
                    width: parent.width
                    iconName: "info"
                    text: "À propos de Velmaron"
                    subtitle: "Informations sur l'application"
                    onClicked: aboutDialog.open()
                }
            }
            TonalButton {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 8
                Layout.preferredHeight: 50
                text: "Se déconnecter"
                font.bold: true
                onClicked: signOutDialog.open()
                contentItem: RowLayout {
                    spacing: 10
                    Icon {
                        name: "logout"
                        color: Theme.onSecondaryContainer
                    }
                    Label {
                        text: "Se déconnecter"
                        font.bold: true
                        color: Theme.onSecondaryContainer
                    }
                }
            }
        }
    }

    component InfoDialog: Dialog {
        id: infoDialog
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(480, parent ? parent.width - 48 : 480)
        modal: true
        footer: DialogButtonBox {
            Button {
                text: "Fermer"
                flat: true
                onClicked: infoDialog.close()
            }
        }
    }

    InfoDialog {
        id: clubDialog
        objectName: "clubDialog"
        title: "Informations du club"
        ColumnLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 12
            InfoRow { Layout.fillWidth: true; label: "Nom du club"; value: settings.clubName }
            InfoRow { Layout.fillWidth: true; label: "Identifiant"; value: settings.clubId }
            InfoRow { Layout.fillWidth: true; label: "Statut"; value: settings.clubStatus }
        }
    }

    InfoDialog {
        id: profileDialog
        objectName: "profileDialog"
        title: "Profil du président"
        ColumnLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 12
            InfoRow { Layout.fillWidth: true; label: "Nom"; value: settings.profileName }
            InfoRow { Layout.fillWidth: true; label: "E-mail"; value: settings.profileEmail }
            InfoRow { Layout.fillWidth: true; label: "Téléphone"; value: settings.profilePhone }
            InfoRow { Layout.fillWidth: true; label: "Rôle"; value: settings.profileRole }
            InfoRow { Layout.fillWidth: true; label: "Club"; value: settings.clubName }
        }
    }

    Dialog {
        id: securityDialog
        objectName: "securityDialog"
        anchors.centerIn: Overlay.overlay
        width: Math.min(480, page.width - 48)
        modal: true
        title: "Sécurité du compte"
        onClosed: settings.securityClosed()

        ColumnLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 12
            Label {
                text: "Adresse du compte"
                font.bold: true
            }
            Label {
                Layout.fillWidth: true
                text: settings.accountEmail
                color: Theme.onSurfaceVariant
                wrapMode: Text.Wrap
            }
            PasswordField {
                objectName: "newPasswordField"
                Layout.fillWidth: true
                label: "Nouveau mot de passe"
                hidden: settings.newPasswordHidden
                text: settings.newPassword
                onEdited: (text) => settings.newPassword = text
                onToggleRequested: settings.toggleNewPasswordHidden()
            }
            PasswordField {
                objectName: "confirmPasswordField"
                Layout.fillWidth: true
                label: "Confirmer le mot de passe"
                icon: "lock_reset"
                hidden: settings.confirmationHidden
                text: settings.confirmation
                onEdited: (text) => settings.confirmation = text
                onToggleRequested: settings.toggleConfirmationHidden()
            }
            Label {
                Layout.fillWidth: true
                text: "Le mot de passe doit contenir au moins 6 caractères."
                font.pixelSize: 12
                color: Theme.onSurfaceVariant
                wrapMode: Text.Wrap
            }
        }
        footer: DialogButtonBox {
            Button {
                text: "Annuler"
                flat: true
                onClicked: securityDialog.close()
            }
            Button {
                objectName: "changePasswordButton"
                text: "Modifier"
                flat: true
                onClicked: settings.submitPassword()
            }
        }
    }

    Dialog {
        id: notificationsDialog
        objectName: "notificationsDialog"
        anchors.centerIn: Overlay.overlay
        width: Math.min(480, page.width - 48)
        modal: true
        title: "Notifications"

        component AlertSwitch: RowLayout {
            id: alert
            property string title
            property string subtitle
            property alias checked: toggle.checked
            signal toggled(bool checked)
            Layout.fillWidth: true
            spacing: 12
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label { text: alert.title; font.pixelSize: 15 }
                Label {
                    Layout.fillWidth: true
                    text: alert.subtitle
                    font.pixelSize: 12
                    color: Theme.onSurfaceVariant
                    wrapMode: Text.Wrap
                }
            }
            Switch {
                id: toggle
                onToggled: alert.toggled(checked)
            }
        }

        ColumnLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 8
            AlertSwitch {
                title: "Présences"
                subtitle: "Recevoir les alertes liées aux présences"
                checked: settings.attendanceAlerts
                onToggled: (checked) => settings.attendanceAlerts = checked
            }
            AlertSwitch {
                title: "Paiements"
                subtitle: "Recevoir les alertes liées aux paiements"
                checked: settings.paymentAlerts
                onToggled: (checked) => settings.paymentAlerts = checked
            }
            AlertSwitch {
                title: "Grades"
                subtitle: "Recevoir les alertes liées aux grades"
                checked: settings.gradeAlerts
                onToggled: (checked) => settings.gradeAlerts = checked
            }
        }
        footer: DialogButtonBox {
            Button {
                text: "Enregistrer"
                flat: true
                onClicked: notificationsDialog.close()
            }
        }
    }

    InfoDialog {
        id: syncDialog
        objectName: "syncDialog"
        title: "Synchronisation"
        ColumnLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 12
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Icon { Layout.alignment: Qt.AlignTop; name: settings.storageIcon; color: Theme.primary }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label { text: settings.storageTitle; font.bold: true }
                    Label {
                        objectName: "storageText"
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: settings.storageText
                        wrapMode: Text.Wrap
                        color: Theme.onSurfaceVariant
                    }
                }
            }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.outlineVariant }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Icon { Layout.alignment: Qt.AlignTop; name: "sync"; color: Theme.primary }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label { text: settings.syncTitle; font.bold: true }
                    Label {
                        Layout.fillWidth: true
                        text: settings.syncText
                        wrapMode: Text.Wrap
                        color: Theme.onSurfaceVariant
                    }
                }
            }
            Label {
                Layout.fillWidth: true
                Layout.topMargin: 4
                textFormat: Text.PlainText
                text: "Club : " + settings.clubName
                font.bold: true
                wrapMode: Text.Wrap
            }
        }
    }

    InfoDialog {
        id: aboutDialog
        objectName: "aboutDialog"
        title: "À propos de Velmaron"
        Flickable {
            anchors.fill: parent
            // Scrolls once the dialog would no longer fit the window.
            implicitHeight: Math.min(about.implicitHeight, Math.max(120, page.height - 220))
            contentHeight: about.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            ColumnLayout {
                id: about
                width: parent.width
                spacing: 8
                Label { text: "Velmaron"; font.pixelSize: 28; font.bold: true }
                Label { text: "Version 1.0.0"; color: Theme.onSurfaceVariant }
                Label {
                    Layout.fillWidth: true
                    text: "Velmaron est une application de gestion numérique destinée aux clubs de Taekwondo."
                    wrapMode: Text.Wrap
                }
                Label { Layout.topMargin: 8; text: "Fonctionnalités"; font.bold: true }
                Repeater {
                    model: ["• Gestion des élèves", "• Gestion des présences", "• Suivi des grades",
                            "• Gestion des finances", "• Statistiques du club", "• Gestion des paramètres"]
                    Label {
                        required property string modelData
                        text: modelData
                    }
                }
                Label {
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    objectName: "aboutDataText"
                    textFormat: Text.PlainText
                    text: settings.aboutDataText
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    Dialog {
        id: signOutDialog
        objectName: "signOutDialog"
        anchors.centerIn: Overlay.overlay
        width: Math.min(420, page.width - 48)
        modal: true
        title: "Déconnexion"
        onAccepted: settings.signOut()
        ColumnLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            Label {
                Layout.fillWidth: true
                text: "Voulez-vous vraiment vous déconnecter ?"
                wrapMode: Text.Wrap
            }
        }
        footer: DialogButtonBox {
            Button {
                text: "Annuler"
                flat: true
                onClicked: signOutDialog.reject()
            }
            Button {
                objectName: "confirmSignOutButton"
                text: "Déconnexion"
                flat: true
                onClicked: signOutDialog.accept()
            }
        }
    }
}
