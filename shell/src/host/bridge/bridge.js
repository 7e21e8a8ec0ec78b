// The page's side of the shell bridge: commands (script messages in the window, fetch in a browser),
// events from the shell, local file URLs.
(function () {
  'use strict';
  if (window.__ORVANE__) return;

  var TOKEN_KEY = 'orvane-token';
  var windowMode = location.protocol === 'orvane:';
  var token = null;

  if (!windowMode) {
    // The token arrives once in the address fragment; keep it for this tab and drop it from sight.
    var match = /(?:^#|&)token=([^&]*)/.exec(location.hash);
    if (match) {
      token = decodeURIComponent(match[1]);
      sessionStorage.setItem(TOKEN_KEY, token);
      var rest = location.hash.replace(/(^#|&)token=[^&]*/, '$1').replace(/^#&/, '#');
      history.replaceState(history.state, '', location.pathname + location.search + (rest === '#' ? '' : rest));
    } else {
      token = sessionStorage.getItem(TOKEN_KEY);
    }
    // Images cannot send headers, so local-file loads carry the token as a cookie.
    if (token) document.cookie = 'orvane_token=' + encodeURIComponent(token) + '; path=/; SameSite=Strict';
  }

  function isBytes(value) {
    return value instanceof ArrayBuffer || ArrayBuffer.isView(value);
  }

  // Window mode hands commands to the shell as script messages: one hop each way.
  var messages = windowMode && window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.orvane;

  // A script message carries text intact but a buffer as an empty object, so bytes go to the shell
  // and come back as base64.
  function base64Of(bytes) {
    var view = bytes instanceof ArrayBuffer ? new Uint8Array(bytes) : new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    return view.toBase64();
  }

  // Chromium uploads a Blob markedly faster than the same bytes as a buffer or a long string, so
  // bytes and a large JSON text go up as one; a small JSON text costs less as it is.
  var JSON_BLOB_FROM = 64 * 1024;

  // Chromium's JSON.stringify slows down sharply as one call's output grows (text that needs escapes
  // costs more the longer the output already is), so long arrays are written a slice at a time.
  var JSON_SLICE = 256;

  function jsonText(value) {
    if (Array.isArray(value) && value.length > JSON_SLICE) {
      var slices = [];
      for (var at = 0; at < value.length; at += JSON_SLICE) {
        slices.push(JSON.stringify(value.slice(at, at + JSON_SLICE)).slice(1, -1));
      }
      return '[' + slices.join(',') + ']';
    }
    if (value === null || typeof value !== 'object' || Array.isArray(value) || Object.getPrototypeOf(value) !== Object.prototype ||
        typeof value.toJSON === 'function') {
      return JSON.stringify(value);
    }
    // A member JSON.stringify leaves out (undefined, a function) is left out here too.
    var members = [];
    Object.keys(value).forEach(function (key) {
      var text = jsonText(value[key]);
      if (text !== undefined) members.push(JSON.stringify(key) + ':' + text);
    });
    return '{' + members.join(',') + '}';
  }

  function jsonBody(payload) {
    var text = jsonText(payload === undefined ? {} : payload);
    return messages || text.length < JSON_BLOB_FROM ? text : new Blob([text]);
  }

  function isRawAnswer(ok, type) {
    return ok && (type || '').indexOf('application/octet-stream') === 0;
  }

  // Chromium's page takes a large answer in on its main thread several times slower than it stores
  // the same bytes in a Blob and reads them back from there, so a large answer goes through a Blob.
  var BLOB_ANSWER_FROM = 128 * 1024;

  function answerBody(response, bytes) {
    if (Number(response.headers.get('Content-Length')) < BLOB_ANSWER_FROM) return bytes ? response.arrayBuffer() : response.text();
    return response.blob().then(function (blob) { return bytes ? blob.arrayBuffer() : blob.text(); });
  }

  // A JSON answer; an error answer rejects with its value.
  function answerValue(ok, text) {
    var value;
    try { value = text === '' ? null : JSON.parse(text); } catch (e) { value = text; }
    if (!ok) throw value;
    return value;
  }

  // A small JSON call without headers goes to the shell as one string, "<command>\n<body>": the
  // cheapest message to carry and to read. A larger one stays an object, which carries its body
  // as it is instead of copying it into a joined string first.
  var ONE_STRING_UP_TO = 64 * 1024;

  function message(cmd, headers, body, extraHeaders) {
    if (typeof cmd === 'string' && cmd.indexOf('\n') < 0 && typeof body === 'string' && body.length < ONE_STRING_UP_TO &&
        extraHeaders.length === 0) {
      return cmd + '\n' + body;
    }
    return { cmd: cmd, headers: headers, body: body };
  }

  // A JSON success comes back as its text alone, raw bytes as {status, type, base64}, anything else
  // as {status, type, body}.
  function messageAnswer(answer) {
    if (typeof answer === 'string') return answerValue(true, answer);
    if (typeof answer.base64 === 'string') return Uint8Array.fromBase64(answer.base64).buffer;
    return answerValue(answer.status >= 200 && answer.status < 300, answer.body);
  }

  function invoke(cmd, payload, options) {
    var headers = {};
    var extra = (options && options.headers) || {};
    var extraHeaders = Object.keys(extra);
    extraHeaders.forEach(function (name) { headers[name] = extra[name]; });
    var bytes = isBytes(payload);
    headers['Content-Type'] = bytes ? 'application/octet-stream' : 'application/json';
    if (messages) {
      var sent = bytes ? { cmd: cmd, headers: headers, base64: base64Of(payload) } : message(cmd, headers, jsonBody(payload), extraHeaders);
      return messages.postMessage(sent).then(messageAnswer);
    }
    if (token) headers['X-Orvane-Token'] = token;
    var body = bytes ? new Blob([payload]) : jsonBody(payload);
    return fetch('/__ipc/' + encodeURIComponent(cmd), { method: 'POST', headers: headers, body: body })
      .then(function (response) {
        if (isRawAnswer(response.ok, response.headers.get('Content-Type'))) return answerBody(response, true);
        return answerBody(response, false).then(function (text) { return answerValue(response.ok, text); });
      });
  }

  var handlers = new Map();
  var nextHandlerId = 1;

  function dispatch(event, payload) {
    var forEvent = handlers.get(event);
    if (!forEvent) return;
    Array.from(forEvent.entries()).forEach(function (entry) {
      try {
        entry[1]({ event: event, id: entry[0], payload: payload });
      } catch (error) {
        console.error('[bridge] event handler failed', error);
      }
    });
  }

  var streaming = false;
  var streamConnected = false;
  var readyWaiters = [];

  // Settles once the shell has subscribed this page to its events, so that a listener registered
  // afterwards hears every event emitted from then on.
  function eventsReady() {
    if (windowMode || streamConnected) return Promise.resolve();
    return new Promise(function (resolve) {
      readyWaiters.push(resolve);
      streamEvents();
    });
  }

  // Browser mode reads events from one long response in event-stream framing.
  function streamEvents() {
    if (windowMode || streaming) return;
    streaming = true;
    var headers = token ? { 'X-Orvane-Token': token } : {};
    fetch('/__ipc/events', { headers: headers }).then(function (response) {
      if (!response.ok || !response.body) throw new Error('event stream refused: ' + response.status);
      var reader = response.body.getReader();
      var decoder = new TextDecoder();
      var buffered = '';
      function pump() {
        return reader.read().then(function (chunk) {
          if (chunk.done) throw new Error('event stream ended');
          // The shell subscribes before it sends its first line.
          if (!streamConnected) {
            streamConnected = true;
            var waiters = readyWaiters;
            readyWaiters = [];
            waiters.forEach(function (resolve) { resolve(); });
          }
          buffered += decoder.decode(chunk.value, { stream: true });
          var end;
          while ((end = buffered.indexOf('\n\n')) >= 0) {
            var frame = buffered.slice(0, end);
            buffered = buffered.slice(end + 2);
            var data = frame.split('\n').filter(function (line) { return line.indexOf('data: ') === 0; })
              .map(function (line) { return line.slice(6); }).join('\n');
            if (!data) continue;
            var message = JSON.parse(data);
            dispatch(message.event, message.payload);
          }
          return pump();
        });
      }
      return pump();
    }).catch(function (error) {
      streaming = false;
      streamConnected = false;
      console.warn('[bridge] event stream lost, reconnecting', error);
      setTimeout(streamEvents, 1000);
    });
  }

  function listen(event, handler) {
    var id = nextHandlerId++;
    if (!handlers.has(event)) handlers.set(event, new Map());
    handlers.get(event).set(id, handler);
    return eventsReady()
      .then(function () { return invoke('plugin:event|listen', { event: event, handler: id }); })
      .then(function () { return id; }, function (error) {
        handlers.get(event).delete(id);
        throw error;
      });
  }

  function unlisten(event, id) {
    var forEvent = handlers.get(event);
    if (forEvent) forEvent.delete(id);
    return invoke('plugin:event|unlisten', { event: event, eventId: id });
  }

  function convertFileSrc(path) {
    return '/__asset/' + encodeURIComponent(path);
  }

  window.__ORVANE__ = {
    invoke: invoke,
    listen: listen,
    unlisten: unlisten,
    convertFileSrc: convertFileSrc,
    windowMode: windowMode,
    // Called by the shell in window mode.
    __dispatch: dispatch,
  };
  if (!windowMode && token) streamEvents();
})();
