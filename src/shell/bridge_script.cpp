/*
 * Holds the JavaScript that gives the page its side of the bridge. A call to invoke is serialised
 * to one JSON text and posted to the host, and the answer settles the promise: an error key
 * throws, a bytes key becomes an ArrayBuffer, and otherwise the ok value is returned. Listeners
 * and channels live in maps private to the script, which the host reaches through two fixed window
 * functions. A channel passed as an argument serialises to a marker such as "__CHANNEL__:1", and
 * the host later sends to it by that number.
 */
#include "shell/bridge_script.hpp"

namespace shell {

// The view points at static storage and stays valid for the program's lifetime.
std::string_view bridge_user_script() {
  // The handler name in the script must equal kBridgeHandlerName, or the lookup finds nothing to
  // post to. Bytes are turned into text in slices of 0x8000 because apply passes each byte as an
  // argument and engines limit their number; 70000 bytes take slices of 32768, 32768 and 4464.
  // Event dispatch walks a copy of the listener list, so a handler that unlistens while running
  // does not make the loop skip its neighbour.
  static constexpr std::string_view kScript = R"JS((() => {
  'use strict';
  if (window.__HOST__) return;
  const handler = window.webkit.messageHandlers.tempovia;
  const post = handler.postMessage.bind(handler);

  const toBase64 = (bytes) => {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(text);
  };
  const fromBase64 = (text) => {
    const raw = atob(text);
    const out = new Uint8Array(raw.length);
    for (let i = 0; i < raw.length; i += 1) out[i] = raw.charCodeAt(i);
    return out.buffer;
  };
  const asBytes = (value) => {
    if (value instanceof ArrayBuffer) return new Uint8Array(value);
    if (ArrayBuffer.isView(value)) return new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
    return null;
  };
  const errorText = (error) => (error && typeof error.message === 'string' ? error.message : String(error));

  function invoke(name, args, options) {
    const request = { cmd: String(name), headers: (options && options.headers) || {} };
    const bytes = asBytes(args);
    if (bytes) request.bytes = toBase64(bytes);
    else request.args = args === undefined ? {} : args;
    let text;
    try {
      text = JSON.stringify(request);
    } catch (error) {
      return Promise.reject(errorText(error));
    }
    return post(text).then((answer) => {
      const reply = JSON.parse(answer);
      if ('error' in reply) throw reply.error;
      if ('bytes' in reply) return fromBase64(reply.bytes);
      return reply.ok;
    }, (error) => {
      throw errorText(error);
    });
  }

  const listeners = new Map();
  function listen(event, handler) {
    const name = String(event);
    const entry = { handler };
    if (!listeners.has(name)) listeners.set(name, []);
    listeners.get(name).push(entry);
    const unlisten = () => {
      const list = listeners.get(name);
      const at = list ? list.indexOf(entry) : -1;
      if (at >= 0) list.splice(at, 1);
    };
    return Promise.resolve(unlisten);
  }

  const channels = new Map();
  let nextChannelId = 1;
  class Channel {
    constructor() {
      Object.defineProperty(this, 'id', { value: nextChannelId, enumerable: true });
      nextChannelId += 1;
      this.onmessage = () => {};
      channels.set(this.id, this);
    }
    toJSON() {
      return '__CHANNEL__:' + this.id;
    }
  }

  const internal = (name, value) =>
    Object.defineProperty(window, name, { value, writable: false, enumerable: false, configurable: false });
  internal('__HOST_EVENT__', (event, payloadText) => {
    const payload = JSON.parse(payloadText);
    for (const entry of [...(listeners.get(event) || [])]) {
      try {
        entry.handler({ event, payload });
      } catch (error) {
        console.error(error);
      }
    }
  });
  internal('__HOST_CHANNEL__', (id, messageText) => {
    const channel = channels.get(id);
    if (!channel) return;
    try {
      channel.onmessage(JSON.parse(messageText));
    } catch (error) {
      console.error(error);
    }
  });
  internal('__HOST__', Object.freeze({ invoke, listen, Channel }));

  // Native message boxes belong to the dialog plugin; its message and confirm
  // commands are not granted to the page, so these calls are refused. A
  // refused confirmation is a "no", never a "yes".
  const refused = (error) => console.warn(errorText(error));
  window.alert = (message) => {
    invoke('plugin:dialog|message', { message: String(message === undefined ? '' : message) }).catch(refused);
  };
  window.confirm = (message) => {
    invoke('plugin:dialog|confirm', { message: String(message === undefined ? '' : message) }).catch(refused);
    return false;
  };
})();
)JS";
  return kScript;
}

}  // namespace shell
