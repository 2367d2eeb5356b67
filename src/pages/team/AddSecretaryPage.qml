import QtQuick
import Velmaron.Components
import Velmaron.Team

// The president creates a secretary's account.
OfficerAccountForm {
    title: "Créer un Secrétaire"
    role: OfficerFormState.Secretary
    accent: Theme.blue700
    headerFrom: Theme.blue700
    headerTo: Theme.teal600
    headerIcon: "badge"
    headerTitle: "Créer le compte Secrétaire"
    cardIcon: "person_add"
    cardIconColor: Theme.blue700
    cardHeading: "Informations du Secrétaire"
    noticeIcon: "info"
    noticeColor: Theme.blue700
    noticeTint: Theme.blue50
    noticeText: "Le Secrétaire disposera de son propre compte de connexion et accédera uniquement aux fonctionnalités correspondant à son rôle."
    buttonIcon: "person_add"
    buttonText: "CRÉER LE COMPTE SECRÉTAIRE"
}
