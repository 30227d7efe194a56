#!/usr/bin/python3
"""A stand-in modem service for the line tests: the ModemManager names, paths, interfaces and
property types, exported through an object manager, on the bus at DBUS_SYSTEM_BUS_ADDRESS
(a private bus the test started). The test drives the modem's side with one command a line
on standard input; what the device asked of the modem is printed a line each on standard
output ("read PATH" for a call's properties, "accept PATH", "hangup PATH", "create NUMBER
PATH", "start PATH")."""

import os
import sys

import dbus
import dbus.lowlevel
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

SERVICE = "org.freedesktop.ModemManager1"
ROOT = "/org/freedesktop/ModemManager1"
MODEM = ROOT + "/Modem/0"
MODEM_IFACE = "org.freedesktop.ModemManager1.Modem"
VOICE_IFACE = "org.freedesktop.ModemManager1.Modem.Voice"
CALL_IFACE = "org.freedesktop.ModemManager1.Call"
PROPS = dbus.PROPERTIES_IFACE
OM = "org.freedesktop.DBus.ObjectManager"


def say(line):
    print(line, flush=True)


class Properties(dbus.service.Object):
    """An object whose properties are a dict per interface."""

    def __init__(self, bus, path):
        super().__init__(bus, path)
        self.props = {}

    @dbus.service.method(PROPS, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.props[interface][name]

    @dbus.service.method(PROPS, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return dbus.Dictionary(self.props.get(interface, {}), signature="sv")

    @dbus.service.signal(PROPS, signature="sa{sv}as")
    def PropertiesChanged(self, interface, changed, invalidated):
        pass


class Call(Properties):
    def __init__(self, bus, path, direction, state, number):
        super().__init__(bus, path)
        self.path = path
        self.props[CALL_IFACE] = {
            "State": state,
            "StateReason": dbus.Int32(0),
            "Direction": direction,
            "Number": number,
            "Multiparty": dbus.Boolean(False),
            "AudioPort": dbus.String(""),
            "AudioFormat": dbus.Dictionary({}, signature="sv"),
        }

    @dbus.service.method(PROPS, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        say("read " + self.path)
        return super().GetAll(interface)

    def set_state(self, new):
        old = self.props[CALL_IFACE]["State"]
        old = old if isinstance(old, dbus.Int32) else dbus.Int32(0)
        self.props[CALL_IFACE]["State"] = dbus.Int32(new)
        self.StateChanged(old, dbus.Int32(new), dbus.UInt32(0))
        self.PropertiesChanged(CALL_IFACE, {"State": dbus.Int32(new)}, [])

    @dbus.service.signal(CALL_IFACE, signature="iiu")
    def StateChanged(self, old, new, reason):
        pass

    @dbus.service.method(CALL_IFACE)
    def Start(self):
        say("start " + self.path)
        self.set_state(1)

    @dbus.service.method(CALL_IFACE)
    def Accept(self):
        say("accept " + self.path)
        self.set_state(4)

    @dbus.service.method(CALL_IFACE)
    def Hangup(self):
        say("hangup " + self.path)
        self.set_state(7)
        modem.delete(self.path)


class Modem(Properties):
    def __init__(self, bus):
        super().__init__(bus, MODEM)
        self.calls = {}
        self.next_call = 1
        self.props[MODEM_IFACE] = {"Manufacturer": dbus.String("Test"), "State": dbus.Int32(8)}
        self.props[VOICE_IFACE] = {"Calls": dbus.Array([], signature="o"), "EmergencyOnly": dbus.Boolean(False)}

    def interfaces(self):
        return dbus.Dictionary({i: dbus.Dictionary(p, signature="sv") for i, p in self.props.items()}, signature="sa{sv}")

    def add(self, direction, state, number):
        path = ROOT + "/Call/" + str(self.next_call)
        self.next_call += 1
        call = Call(self.connection, path, direction, state, number)
        self.calls[path] = call
        self.props[VOICE_IFACE]["Calls"] = dbus.Array(list(self.calls), signature="o")
        self.CallAdded(dbus.ObjectPath(path))
        return call

    def delete(self, path):
        call = self.calls.pop(path, None)
        if call is None:
            return
        self.props[VOICE_IFACE]["Calls"] = dbus.Array(list(self.calls), signature="o")
        self.CallDeleted(dbus.ObjectPath(path))
        call.remove_from_connection()

    @dbus.service.method(VOICE_IFACE, out_signature="ao")
    def ListCalls(self):
        return dbus.Array(list(self.calls), signature="o")

    @dbus.service.method(VOICE_IFACE, in_signature="o")
    def DeleteCall(self, path):
        self.delete(str(path))

    @dbus.service.method(VOICE_IFACE, in_signature="a{sv}", out_signature="o")
    def CreateCall(self, properties):
        number = str(properties.get("number", ""))
        call = self.add(dbus.Int32(2), dbus.Int32(0), dbus.String(number))
        say("create " + number + " " + call.path)
        return dbus.ObjectPath(call.path)

    @dbus.service.signal(VOICE_IFACE, signature="o")
    def CallAdded(self, path):
        pass

    @dbus.service.signal(VOICE_IFACE, signature="o")
    def CallDeleted(self, path):
        pass


class Manager(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, ROOT)

    @dbus.service.method(OM, out_signature="a{oa{sa{sv}}}")
    def GetManagedObjects(self):
        objects = {}
        if modem is not None and modem.exported:
            objects[dbus.ObjectPath(MODEM)] = modem.interfaces()
        return dbus.Dictionary(objects, signature="oa{sa{sv}}")

    @dbus.service.signal(OM, signature="oa{sa{sv}}")
    def InterfacesAdded(self, path, interfaces):
        pass

    @dbus.service.signal(OM, signature="oas")
    def InterfacesRemoved(self, path, interfaces):
        pass


def call_of(word):
    return modem.calls[max(modem.calls)] if word == "last" else modem.calls[word]


def number_of(word):
    return dbus.String("" if word == "-" else word)


def command(words):
    global modem
    what = words[0]
    if what == "ring":  # ring NUMBER|-: an incoming call, "-" withheld; NUMBER the rest of the line
        say("call " + modem.add(dbus.Int32(1), dbus.Int32(3), number_of(" ".join(words[1:]))).path)
    elif what == "waiting":  # a second incoming call while one is up
        say("call " + modem.add(dbus.Int32(1), dbus.Int32(6), number_of(words[1])).path)
    elif what == "ring-malformed":  # every property of the wrong type; then a proper state change
        call = modem.add(dbus.String("in"), dbus.String("ringing"), dbus.Int32(438251234))
        say("call " + call.path)
        call.set_state(3)
    elif what == "ring-huge":  # a number far longer than any
        say("call " + modem.add(dbus.Int32(1), dbus.Int32(3), dbus.String("0438251234" * 20000)).path)
    elif what == "bad-signal":  # StateChanged with the wrong arguments
        message = dbus.lowlevel.SignalMessage(call_of(words[1]).path, CALL_IFACE, "StateChanged")
        message.append("active", "x", signature="ss")
        modem.connection.send_message(message)
        say("sent")
    elif what == "state":  # state PATH|last NEW: the network moves the call on
        call_of(words[1]).set_state(int(words[2]))
        say("state")
    elif what == "number":  # number PATH|last NUMBER: the caller ID comes after the ring
        call = call_of(words[1])
        call.props[CALL_IFACE]["Number"] = dbus.String(words[2])
        call.PropertiesChanged(CALL_IFACE, {"Number": dbus.String(words[2])}, [])
        say("number")
    elif what == "end":  # the other side hangs up: terminated, then deleted
        call = call_of(words[1])
        call.set_state(7)
        modem.delete(call.path)
        say("ended")
    elif what == "remove-modem":
        manager.InterfacesRemoved(dbus.ObjectPath(MODEM), dbus.Array([MODEM_IFACE, VOICE_IFACE], signature="s"))
        for path in list(modem.calls):
            modem.calls.pop(path).remove_from_connection()
        modem.remove_from_connection()
        modem.exported = False
        say("removed")
    elif what == "add-modem":
        modem = Modem(bus)
        modem.exported = True
        manager.InterfacesAdded(dbus.ObjectPath(MODEM), modem.interfaces())
        say("added")
    else:
        say("unknown " + what)


pending = b""


def on_input(source, condition):
    # Read unbuffered: lines that came together are all handled now, none left in a buffer.
    global pending
    chunk = os.read(sys.stdin.fileno(), 65536)
    if not chunk:
        loop.quit()
        return False
    pending += chunk
    while b"\n" in pending:
        line, pending = pending.split(b"\n", 1)
        words = line.decode().split()
        if words:
            try:
                command(words)
            except Exception as e:  # the test reads it as an unexpected line
                say("error " + repr(e))
    return True


dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.bus.BusConnection(os.environ["DBUS_SYSTEM_BUS_ADDRESS"])
manager = Manager(bus)
modem = Modem(bus)
modem.exported = "--no-modem" not in sys.argv
if not modem.exported:
    modem.remove_from_connection()
name = dbus.service.BusName(SERVICE, bus)
loop = GLib.MainLoop()
GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP, on_input)
say("ready")
loop.run()
