"""The editor's scripting module: reflected classes, their functions and properties, logging and tick callbacks.

Reflected classes appear without their C++ prefix (unreal.TarvixBridge); their script-callable functions appear in
snake_case, static ones callable on the class. Out-parameters are returned rather than passed: a non-bool return
value comes first, then the out-parameters in order; a bool return value is folded away (the out-parameters come back
when it is true, None when it is false); a single out-parameter comes back bare.
"""

import _unreal_core

__all__ = ["Object", "log", "log_warning", "log_error", "register_slate_pre_tick_callback",
           "register_slate_post_tick_callback", "unregister_slate_pre_tick_callback",
           "unregister_slate_post_tick_callback"]


# --- logging -------------------------------------------------------------------------------------------------------

def log(arg):
    """Writes a message to the log (LogPython, Log)."""
    _unreal_core.log(2, str(arg))


def log_warning(arg):
    """Writes a warning to the log (LogPython, Warning)."""
    _unreal_core.log(1, str(arg))


def log_error(arg):
    """Writes an error to the log (LogPython, Error)."""
    _unreal_core.log(0, str(arg))


# --- tick callbacks ------------------------------------------------------------------------------------------------

class _TickCallbacks:
    def __init__(self):
        self._callbacks = {}
        self._next = 1

    def register(self, callback):
        if not callable(callback):
            raise TypeError("the tick callback must be callable")
        handle = self._next
        self._next += 1
        self._callbacks[handle] = callback
        return handle

    def unregister(self, handle):
        self._callbacks.pop(handle, None)

    def run(self, delta_seconds):
        for handle, callback in list(self._callbacks.items()):
            if handle in self._callbacks:
                try:
                    callback(delta_seconds)
                except BaseException:
                    import traceback
                    log_error(traceback.format_exc().rstrip("\n"))


_pre_tick = _TickCallbacks()
_post_tick = _TickCallbacks()


def register_slate_pre_tick_callback(callback):
    """Calls callback(delta_seconds) before each editor tick; returns a handle for unregistering."""
    return _pre_tick.register(callback)


def register_slate_post_tick_callback(callback):
    """Calls callback(delta_seconds) after each editor tick; returns a handle for unregistering."""
    return _post_tick.register(callback)


def unregister_slate_pre_tick_callback(handle):
    _pre_tick.unregister(handle)


def unregister_slate_post_tick_callback(handle):
    _post_tick.unregister(handle)


def _tick(delta_seconds):
    _pre_tick.run(delta_seconds)
    _post_tick.run(delta_seconds)


# --- values crossing to and from the native side -------------------------------------------------------------------

def _to_native(value):
    if isinstance(value, Object):
        return {"$id": value._tarvix_handle}
    if isinstance(value, type) and issubclass(value, Object):
        return {"$class": value._tarvix_class}
    if isinstance(value, (list, tuple, set)):
        return [_to_native(item) for item in value]
    if isinstance(value, dict):
        return {str(key): _to_native(item) for key, item in value.items()}
    return value


def _from_native(value):
    if isinstance(value, dict):
        if "$id" in value and "$class" in value:
            return _wrap(value["$id"], value["$class"])
        if set(value) == {"$class"}:
            return _class_named(value["$class"])
        return {key: _from_native(item) for key, item in value.items()}
    if isinstance(value, list):
        return [_from_native(item) for item in value]
    return value


def _wrap(handle, class_name):
    cls = _class_named(class_name) or Object
    instance = object.__new__(cls)
    object.__setattr__(instance, "_tarvix_handle", handle)
    return instance


# --- objects and classes -------------------------------------------------------------------------------------------

class Object:
    """Base of every reflected object."""

    _tarvix_class = "Object"
    _tarvix_properties = {}

    def __init__(self, outer=None, name=""):
        info = _unreal_core.new_object(type(self)._tarvix_class, _to_native(outer), name)
        object.__setattr__(self, "_tarvix_handle", info["$id"])

    def get_name(self):
        return _unreal_core.object_info(self._tarvix_handle)["name"]

    def get_path_name(self):
        return _unreal_core.object_info(self._tarvix_handle)["path"]

    def get_fname(self):
        return self.get_name()

    def get_outer(self):
        return _from_native(_unreal_core.object_info(self._tarvix_handle)["outer"])

    def get_class(self):
        return _class_named(_unreal_core.object_info(self._tarvix_handle)["class"])

    def is_valid(self):
        return _unreal_core.is_valid(self._tarvix_handle)

    def get_editor_property(self, name):
        """Reads a reflected property by its snake_case or reflected name."""
        return _from_native(_unreal_core.get_property(self._tarvix_handle, str(name)))

    def set_editor_property(self, name, value, notify_mode=None):
        """Writes a reflected property the way a details-panel edit does (with the property-changed notification)."""
        _unreal_core.set_property(self._tarvix_handle, str(name), _to_native(value))

    def set_editor_properties(self, properties):
        for name, value in properties.items():
            self.set_editor_property(name, value)

    @classmethod
    def static_class(cls):
        return cls

    def __getattr__(self, name):
        properties = type(self)._tarvix_properties
        if name in properties:
            return self.get_editor_property(name)
        raise AttributeError("'{}' object has no attribute '{}'".format(type(self).__name__, name))

    def __setattr__(self, name, value):
        if name in type(self)._tarvix_properties:
            self.set_editor_property(name, value)
        else:
            object.__setattr__(self, name, value)

    def __eq__(self, other):
        return isinstance(other, Object) and other._tarvix_handle == self._tarvix_handle

    def __hash__(self):
        return hash(self._tarvix_handle)

    def __repr__(self):
        info = _unreal_core.object_info(self._tarvix_handle)
        if info is None:
            return "<Object '(destroyed)' (0x{:x}) Class '{}'>".format(self._tarvix_handle, type(self).__name__)
        return "<Object '{}' (0x{:x}) Class '{}'>".format(info["path"], self._tarvix_handle, info["class"])


def _fold(function, value):
    """Applies the out-parameter rules to a native result."""
    outs = [param["name"] for param in function["params"] if param["out"]]
    if not outs:
        return _from_native(value)
    values = [_from_native(value.get(name)) for name in outs]
    return_type = function["return_type"]
    if return_type == "bool":
        if not value.get("ReturnValue"):
            return None
        return values[0] if len(values) == 1 else tuple(values)
    if return_type:
        return tuple([_from_native(value.get("ReturnValue"))] + values)
    return values[0] if len(values) == 1 else tuple(values)


def _bind_arguments(function, args, kwargs):
    """Maps positional and snake_case keyword arguments onto the in-parameters by reflected name."""
    ins = [param for param in function["params"] if not param["out"]]
    script_name = function["script_name"]
    if len(args) > len(ins):
        raise TypeError("{}() takes at most {} argument{} ({} given)".format(
            script_name, len(ins), "" if len(ins) == 1 else "s", len(args)))
    bound = {}
    for param, value in zip(ins, args):
        bound[param["name"]] = _to_native(value)
    by_script_name = {param["script_name"]: param for param in ins}
    for key, value in kwargs.items():
        param = by_script_name.get(key) or next((p for p in ins if p["name"] == key), None)
        if param is None:
            raise TypeError("{}() got an unexpected keyword argument '{}'".format(script_name, key))
        if param["name"] in bound:
            raise TypeError("{}() got multiple values for argument '{}'".format(script_name, key))
        bound[param["name"]] = _to_native(value)
    for param in ins:
        if param["name"] not in bound and not param["has_default"]:
            raise TypeError("{}() missing required argument '{}'".format(script_name, param["script_name"]))
    return bound


def _make_function(class_name, function):
    name = function["name"]

    def call(handle, args, kwargs):
        ok, value = _unreal_core.call(class_name, name, handle, _bind_arguments(function, args, kwargs))
        if not ok:
            raise RuntimeError(value)
        return _fold(function, value)

    if function["static"]:
        def static_function(*args, **kwargs):
            return call(0, args, kwargs)
        wrapper = static_function
    else:
        def method(self, *args, **kwargs):
            return call(self._tarvix_handle, args, kwargs)
        wrapper = method
    wrapper.__name__ = function["script_name"]
    wrapper.__qualname__ = function["script_name"]
    params = ", ".join("{} ({})".format(p["script_name"], p["type"]) for p in function["params"] if not p["out"])
    wrapper.__doc__ = "{}({}){}\n\n{}".format(
        function["script_name"], params,
        " -> " + function["return_type"] if function["return_type"] else "",
        function["metadata"].get("ToolTip", "")).rstrip()
    return staticmethod(wrapper) if function["static"] else wrapper


_classes = {}
_registry_version = None


def _class_named(name):
    """The Python class of a reflected class by its script name (created on first use); None when unknown."""
    global _registry_version
    version = _unreal_core.registry_version()
    if version != _registry_version:
        _classes.clear()
        _registry_version = version
    if name == "Object":
        return Object
    if name in _classes:
        return _classes[name]
    description = _unreal_core.describe_class(name)
    if description is None:
        return None
    base = _class_named(description["super"]) if description["super"] else Object
    members = {
        "_tarvix_class": description["name"],
        "_tarvix_properties": dict(getattr(base, "_tarvix_properties", {})),
        "__doc__": description["metadata"].get("ToolTip", ""),
        "__module__": "unreal",
    }
    for prop in description["properties"]:
        members["_tarvix_properties"][prop["script_name"]] = prop["name"]
    for function in description["functions"]:
        if function["callable"]:
            members[function["script_name"]] = _make_function(description["name"], function)
    cls = type(description["script_name"], (base or Object,), members)
    _classes[name] = cls
    _classes[description["script_name"]] = cls
    return cls


def __getattr__(name):
    if name.startswith("__"):
        raise AttributeError(name)
    cls = _class_named(name)
    if cls is not None:
        return cls
    function = _unreal_core.describe_module_function(name)
    if function is not None:
        def module_function(*args, **kwargs):
            ok, value = _unreal_core.call_module_function(name, _bind_arguments(function, args, kwargs))
            if not ok:
                raise RuntimeError(value)
            return _fold(function, value)
        module_function.__name__ = name
        return module_function
    raise AttributeError("module 'unreal' has no attribute '{}'".format(name))


def __dir__():
    return sorted(set(globals()) | set(_unreal_core.class_names()) | set(_unreal_core.module_function_names()))


# --- standard streams ----------------------------------------------------------------------------------------------

class _LogStream:
    """A text stream that sends each complete line to the log."""

    def __init__(self, level):
        self._level = level
        self._pending = ""

    def write(self, text):
        text = str(text)
        self._pending += text
        while "\n" in self._pending:
            line, self._pending = self._pending.split("\n", 1)
            _unreal_core.log(self._level, line)
        return len(text)

    def flush(self):
        if self._pending:
            line, self._pending = self._pending, ""
            _unreal_core.log(self._level, line)

    def isatty(self):
        return False

    def writable(self):
        return True

    @property
    def encoding(self):
        return "utf-8"
