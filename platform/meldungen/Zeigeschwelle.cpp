// Keeps a box on an X display from taking keys pressed before it was shown: the moment it was
// drawn, stamped with the X server's time.
#include "Zeigeschwelle.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {
xcb_connection_t* Verbindung() {
    const auto* x11 = qGuiApp != nullptr
                          ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                          : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}
} // namespace

Zeigeschwelle* Zeigeschwelle::Fuer(QWidget& box) {
    if (Verbindung() == nullptr)
        return nullptr;
    return new Zeigeschwelle(box);
}

Zeigeschwelle::Zeigeschwelle(QWidget& box) : QObject(&box), box_(box) {
    setObjectName(QStringLiteral("Zeigeschwelle"));
    box_.installEventFilter(this);
}

Zeigeschwelle::~Zeigeschwelle() {
    Ende();
}

bool Zeigeschwelle::NimmtTasten() const {
    return gezeigt_ && schwelle_.Bekannt();
}

bool Zeigeschwelle::eventFilter(QObject* objekt, QEvent* ereignis) {
    if (objekt == &box_) {
        switch (ereignis->type()) {
        case QEvent::Show:
            Beginne();
            break;
        case QEvent::Paint:
            // The picture goes to the server once everything due has been painted: the stamp
            // follows it.
            if (gezeigt_ && !gestempelt_) {
                gestempelt_ = true;
                QMetaObject::invokeMethod(
                    this,
                    [this, mal = mal_] {
                        if (mal == mal_) // still the showing it was drawn for
                            Stemple();
                    },
                    Qt::QueuedConnection);
            }
            break;
        case QEvent::Hide:
            Ende();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(objekt, ereignis);
}

void Zeigeschwelle::Beginne() {
    Ende();
    xcb_connection_t* verbindung = Verbindung();
    if (verbindung == nullptr)
        return;
    // A window that only this program hears of: changing one of its properties makes the
    // server send back an event with its time, in order with the key events.
    const xcb_screen_t* bildschirm = xcb_setup_roots_iterator(xcb_get_setup(verbindung)).data;
    const xcb_window_t fenster = xcb_generate_id(verbindung);
    const std::uint32_t maske = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Without it no stamp would come, and the box would never take a key: then it takes all.
    if (xcb_generic_error_t* fehler = xcb_request_check(
            verbindung,
            xcb_create_window_checked(verbindung, XCB_COPY_FROM_PARENT, fenster, bildschirm->root,
                                      0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &maske));
        fehler != nullptr) {
        std::free(fehler);
        return;
    }
    merkfenster_ = fenster;
    gezeigt_ = true;
    ++mal_;
    QCoreApplication::instance()->installNativeEventFilter(this);
}

void Zeigeschwelle::Stemple() {
    xcb_connection_t* verbindung = Verbindung();
    if (!gezeigt_ || verbindung == nullptr)
        return;
    // Appending nothing changes nothing, yet the server reports it with its time.
    xcb_change_property(verbindung, XCB_PROP_MODE_APPEND, merkfenster_, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, 0, nullptr);
    tastenfrage_ = xcb_query_keymap(verbindung).sequence;
    xcb_flush(verbindung);
}

void Zeigeschwelle::Ende() {
    if (!gezeigt_)
        return;
    if (QCoreApplication* anwendung = QCoreApplication::instance(); anwendung != nullptr)
        anwendung->removeNativeEventFilter(this);
    if (xcb_connection_t* verbindung = Verbindung(); verbindung != nullptr) {
        if (tastenfrage_ != 0)
            xcb_discard_reply(verbindung, tastenfrage_);
        xcb_destroy_window(verbindung, merkfenster_);
        xcb_flush(verbindung);
    }
    gezeigt_ = false;
    gestempelt_ = false;
    merkfenster_ = 0;
    tastenfrage_ = 0;
    schwelle_ = Tastenschwelle();
}

bool Zeigeschwelle::nativeEventFilter(const QByteArray& art, void* ereignis, qintptr*) {
    if (!gezeigt_ || art != QByteArrayLiteral("xcb_generic_event_t"))
        return false;
    const auto* allgemein = static_cast<const xcb_generic_event_t*>(ereignis);
    switch (allgemein->response_type & 0x7f) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE: {
        // A key event that another program sent carries a time of its own choosing: it is
        // taken once the box is drawn.
        if ((allgemein->response_type & 0x80) != 0)
            return !schwelle_.Bekannt();
        const auto* taste = static_cast<const xcb_key_press_event_t*>(ereignis);
        return schwelle_.Verwirf((allgemein->response_type & 0x7f) == XCB_KEY_PRESS, taste->detail,
                                 taste->time);
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto* stempel = static_cast<const xcb_property_notify_event_t*>(ereignis);
        if (stempel->window != merkfenster_)
            return false;
        // The keys held down came right after the stamp: what is held then was pressed before.
        Tastenschwelle::Tastenbild gehalten{};
        if (tastenfrage_ != 0) {
            xcb_query_keymap_cookie_t frage{tastenfrage_};
            tastenfrage_ = 0;
            if (xcb_query_keymap_reply_t* antwort =
                    xcb_query_keymap_reply(Verbindung(), frage, nullptr);
                antwort != nullptr) {
                std::memcpy(gehalten.data(), antwort->keys, gehalten.size());
                std::free(antwort);
            }
        }
        schwelle_.Gezeigt(stempel->time, gehalten);
        return true;
    }
    default:
        return false;
    }
}
