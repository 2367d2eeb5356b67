import QtQuick
import Velmaron

// The president creates a secretary's account.
OfficerAccountForm {
    title: "Créer un Secrétaire"
    role: OfficerFormState.Secretary
    accent: "#1976D2"
    headerFrom: "#1976D2"
    headerTo: "#00897B"
    headerIcon: "badge"
    headerTitle: "Créer le compte Secrétaire"
    cardIcon: "person_add"
    cardIconColor: "#1976D2"
    cardHeading: "Informations du Secrétaire"
    noticeIcon: "info"
    noticeColor: "#1976D2"
    noticeTint: "#E3F2FD"
    noticeText: "Le Secrétaire disposera de son propre compte de connexion et accédera uniquement aux fonctionnalités correspondant à son rôle."
    buttonIcon: "person_add"
    buttonText: "CRÉER LE COMPTE SECRÉTAIRE"
}
