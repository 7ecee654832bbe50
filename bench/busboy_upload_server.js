// The comparison server for uploads: node's http with busboy streaming the file part to disk.
//   node busboy_upload_server.js PORT DESTINATION
const http = require('http');
const fs = require('fs');
const path = require('path');
const busboy = require('busboy');

const [port, destination] = process.argv.slice(2);
let counter = 0;
http.createServer((req, res) => {
  if (req.method !== 'POST') {
    res.end('ready');
    return;
  }
  const bb = busboy({ headers: req.headers });
  bb.on('file', (name, file) => {
    file.pipe(fs.createWriteStream(path.join(destination, `busboy-${counter++}`)));
  });
  bb.on('close', () => {
    res.writeHead(302, { Location: '/' });
    res.end();
  });
  req.pipe(bb);
}).listen(Number(port), '127.0.0.1');
