#!/usr/bin/env python3
"""Writes the seed corpora and dictionaries of the fuzzers: small valid inputs of each kind.

usage: make_seeds.py OUT_DIR    (makes OUT_DIR/<fuzzer>/ and OUT_DIR/<fuzzer>.dict)
"""
import os
import struct
import sys

DECL = '<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>'

BODIES = {
    'login': '<Login><User id="3" name="admin" lv="5" fn="Ad" pw="x" m="memo" ml="1" tl="2">'
             '<TermList><t i="1" /><t i="2" /></TermList><Captures><t i="9" /></Captures>'
             '<Mics /><Fires><t i="4" /></Fires></User></Login>',
    'terminals': '<TerminalList><Terminal id="1" name="Hall" type="2" status="1" context="c" volume="120"'
                 ' power="1" ip="10.0.0.1" last="3" defaultPower="0" defaultVolumn="50" isDefault="1"'
                 ' taskType="1" taskID="2" media="m.mp3" strategy_id="4" /><Terminal id="2" /></TerminalList>',
    'caps': '<CapList><Cap id="5" name="In" level="1" ip="10.0.0.2" status="4" quality="2" /></CapList>',
    'switches': '<SwitchPowerList><SwitchPower id="6" name="Mains" memo="m" status="2" ip="10.0.0.3" sw="1" />'
                '</SwitchPowerList>',
    'users': '<UserList><User id="1" name="a" lv="200"><TermList><t i="1" /></TermList></User><User id="2" />'
             '</UserList>',
    'user': '<User id="7" name="b" lv="0" pw="p"><TermList><t i="1" /><x i="2" /></TermList><Mics><t /></Mics></User>',
    'regions': '<BroadcastRegions><Region id="1" name="North"><t id="1" /><t id="2" /></Region>'
               '<Region id="2" name="South" /></BroadcastRegions>',
    'region': '<Region id="100" name="New"><t id="3" /></Region>',
    'maps': '<MapsItemList><MapsItem id="1" tid="2" type="3" x="-4" y="70000" /><Other id="2" /></MapsItemList>',
    'mapsitem': '<MapsItem id="65536" tid="1" type="0" x="1" y="2" />',
    'strategies': '<CallStrategys><CallStrategy id="1" name="Day" user_id="2"><t id="5" /></CallStrategy>'
                  '</CallStrategys>',
    'strategy': '<CallStrategy id="2" name="Night" user_id="3"><t id="1" /><t id="2" /></CallStrategy>',
    'nested': '<TerminalList>' + '<a>' * 40 + '</a>' * 40 + '</TerminalList>',
    'comment': '<!-- <a> --><CapList><Cap id="1" name="&lt;&amp;&#x41;&#65;" /></CapList>',
}

# Microphones, fire inputs and broadcasts, with lists beyond their records' caps.
BODIES.update({
    'mics': '<MicList><Mic id="1" code="2" name="Desk" level="3" ip="10.0.0.5" status="1" Volumn="80" isVol="1"'
            ' term="3,17,,42,70000" strategy_id="4"><Region key="1" id="5" name="A" /><Region id="6" name="B" />'
            '<x key="2" id="7" name="C" /></Mic><Mic id="2" /></MicList>',
    'mic_regions_beyond_the_cap': '<MicList><Mic id="1">' + '<Region key="1" id="2" name="r" />' * 17 + '</Mic></MicList>',
    'mic_terms_beyond_the_cap': '<MicList><Mic id="1" term="' + '1,' * 10003 + '" /></MicList>',
    'fires': '<FireList><Fire id="1" type="2" name="Stair" memo="m" status="4" FireStatus="1" ip="10.0.0.6">'
             '<FireRegion><r i="1" m="North"><Term i="10" /><Term /><x i="11" /></r><r i="2" /></FireRegion>'
             '</Fire><Fire id="2"><FireRegion /></Fire></FireList>',
    'fire_regions_beyond_the_cap': '<FireList><Fire id="1"><FireRegion>' + '<r i="1"><Term i="2" /></r>' * 17 +
                                   '</FireRegion></Fire></FireList>',
    'broadcasts': '<BroadcastList><Broadcast id="3" code="c" name="n" level="1" status="2" ip="10.0.0.7" esrc="1"'
                  ' em="1" ev="2" emm="0" emv="3" elm="1" elv="4" mdir="/m"><Region><r key="4" id="12" />'
                  '<r id="0" /></Region><External><e id="21" /><r /></External><File><f i="1" n="/m/a.mp3" />'
                  '</File></Broadcast><Broadcast id="9" /><Broadcast id="3" /></BroadcastList>',
})

# Bodies that broke a bound: declarations and references that hid nesting from the check
# in front of TinyXML, and a list of more rows than a list may hand out.
FAULT_BODIES = {
    'declaration_hides_end_tags': '<a><?xml version="x>" </a>' * 300,
    'declaration_value_hides_end_tags': "<a><?xml standalone='>' </a>" * 300,
    'reference_hides_end_tags': '<a>&#</a>#;' * 300,
    'reference_hides_quote': '<a v="&#x"></a>x;">' * 300,
    'rows_beyond_the_cap': '<TerminalList>' + '<Terminal/>' * 65537 + '</TerminalList>',
}

XML_WORDS = ['<?xml', '?>', '<!--', '-->', '<![CDATA[', ']]>', '<!DOCTYPE', '/>', '</', '="', "='", '&amp;', '&#x41;',
             '&#', '&#x', 'x;', '#;', 'version=', 'encoding=', 'standalone=',
             'Login', 'User', 'UserList', 'TerminalList', 'Terminal', 'CapList', 'Cap', 'SwitchPowerList',
             'SwitchPower', 'BroadcastRegions', 'Region', 'MapsItemList', 'MapsItem', 'CallStrategys',
             'CallStrategy', 'TermList', 'Captures', 'Mics', 'Fires', 'id', 'name', 'lv', 'pw', 'ip', 'status',
             'volume', 'power', 'memo', 'sw', 'tid', 'user_id', 'context', 'media', 'strategy_id', 'i']
XML_WORDS += ['MicList', 'Mic', 'code', 'level', 'Volumn', 'isVol', 'term', 'key', 'FireList', 'Fire', 'FireRegion',
              'FireStatus', 'type', 'm', 'r', 'Term', 'BroadcastList', 'Broadcast', 'External', 'File', 'f', 'n',
              'esrc', 'em', 'ev', 'emm', 'emv', 'elm', 'elv', 'mdir']
STREAM_WORDS = ['QWL/1.0 200 OK\r\n', 'QWL/1.0 400 Error\r\n', 'SET QWL/1.0\r\n', 'DELETE QWL/1.0\r\n',
                'CSeq: ', 'Type: ', 'Data: ', 'Id: ', 'ContextLength: ', '\r\n', '\r\n\r\n', DECL,
                '-2147483649', '16777217']


def message(first, headers, body=''):
    text = first + '\r\n'
    for name, value in headers:
        text += '%s: %s\r\n' % (name, value)
    if body:
        text += 'ContextLength: %d\r\n' % len(body.encode('latin-1'))
    return text + '\r\n' + body


def stream_seeds():
    seeds = {}
    for cseq, (name, body) in enumerate(BODIES.items()):
        full = DECL + body
        seeds['reply_' + name] = message('QWL/1.0 200 OK', [('CSeq', cseq)], full)
        seeds['push_' + name] = message('SET QWL/1.0', [('CSeq', 90 + cseq), ('Data', 'X')], full)
    for name, body in list(FAULT_BODIES.items())[:-1]:
        seeds['push_' + name] = message('SET QWL/1.0', [('CSeq', 7), ('Data', 'X')], DECL + body)
    seeds['error'] = message('QWL/1.0 400 Error', [('CSeq', 1)])
    seeds['delete'] = message('DELETE QWL/1.0', [('CSeq', 3), ('Type', '01'), ('Id', 7)])
    seeds['several'] = ''.join(seeds[k] for k in ('reply_login', 'push_terminals', 'delete', 'reply_users'))
    return {k: b'\x05' + v.encode('latin-1') for k, v in seeds.items()}


def wire_frame(payload):
    return b'QW' + struct.pack('<I', len(payload)) + payload


def wire_seeds():
    text = stream_seeds()['several'][1:]
    return {
        'frames': b'\x03' + wire_frame(text[:40]) + wire_frame(text[40:300]) + wire_frame(text[300:]),
        'empty_frame': b'\x01' + wire_frame(b'') + wire_frame(b'SET'),
        'too_long': b'\x00' + b'QW' + struct.pack('<I', (16 << 20) + 1) + b'x' * 8,
    }


def mp3_frame(header, size, serial):
    return struct.pack('>I', header) + bytes((serial * 31 + i) & 0xFF for i in range(4, size))


def id3v2(body, footer=False):
    size = bytes((body >> s) & 0x7F for s in (21, 14, 7, 0))
    head = b'ID3\x03\x00' + (b'\x10' if footer else b'\x00') + size
    return head + b'\x00' * body + ((b'3DI' + head[3:]) if footer else b'')


def mp3_seeds():
    l3 = [mp3_frame(0xFFFB9064, 417, i) for i in range(3)]  # MPEG-1 Layer III, 128 kbit/s, 44.1 kHz
    return {
        'layer3': b''.join(l3),
        'tagged': id3v2(20, footer=True) + b''.join(l3) + b'TAG' + b' ' * 125,
        'mpeg2': b''.join(mp3_frame(0xFFF3A0C4, 261, i) for i in range(3)),  # MPEG-2 Layer III, 80 kbit/s, 22.05 kHz
        'layer2': b''.join(mp3_frame(0xFFFD9004, 522, i) for i in range(2)),  # 160 kbit/s, 44.1 kHz
        'truncated': l3[0] + l3[1][:200],
    }


def wav(samples, rate=8000, extra=b''):
    data = struct.pack('<%dh' % len(samples), *samples)
    fmt = struct.pack('<4sIhHiiHH', b'fmt ', 16, 1, 1, rate, rate * 2, 2, 16)
    body = b'WAVE' + fmt + extra + b'data' + struct.pack('<I', len(data)) + data
    return b'RIFF' + struct.pack('<I', len(body)) + body


def wav_seeds():
    ramp = [(i * 97) % 65536 - 32768 for i in range(1100)]
    return {
        'one_block': wav(ramp[:505]),
        'two_blocks': wav(ramp, 22050),
        'extra_chunk': wav(ramp[:600], 44100, b'LIST' + struct.pack('<I', 5) + b'abcde\x00'),
        'short': wav(ramp[:10]),
    }


def adpcm_seeds():
    block = struct.pack('<hBB', 1000, 20, 0) + bytes((i * 37) & 0xFF for i in range(252))
    samples = struct.pack('<505h', *[(i * 131) % 65536 - 32768 for i in range(505)])
    return {'block': block, 'block_and_samples': block + b'\x50' + samples}


def bounds_seeds():
    # The first byte picks the harness's small limits: 0xff allows depth 4, 3 attributes
    # per element, 8 nodes and 9 attributes; 0x00 depth 1, no attributes, 1 node.
    seeds = {}
    for name, body in list(BODIES.items()) + list(FAULT_BODIES.items())[:-1]:
        seeds[name] = b'\xff' + (DECL + body).encode('latin-1')
    seeds['nodes_beyond_a_small_cap'] = b'\x00<r/><s/>'
    seeds['comments_beyond_a_small_cap'] = b'\x00<!----><!---->'
    seeds['attributes_beyond_a_small_cap'] = b'\x3c<r a="1" b="2" c="3" d="4"/>'
    return seeds


# ---- The configuration managers: a byte that picks the Data name of the push (the index
# into kDataNames of fuzz_config_bodies.cpp), then the body.
CONFIG_BODIES = {
    'network': (0, '<Network ip="10.0.0.2" mask="255.255.255.0" gateway="10.0.0.1" adaptername="eth0"'
                   ' description="lan" />'),
    'datetime': (1, '<DateTime time="-9223372036854775808" />'),
    'mediadir': (2, '<MediaDir directory="D:/media" />'),
    'machinename': (3, '<MachineName name="srv" />'),
    'cascade': (4, '<Server id="1" upperId="2" status="70000" last="99999999999" name="n" ip="1.2.3.4" port="8000" />'),
    'upper': (5, '<Server id="3" />'),
    'storage': (6, '<StorageInfo><StorageInfo device="sda" mount_point="/" size="9223372036854775807" used_size="-1" />'
                   '<Disk size="100" used_size="130" /><Disk size="1" /></StorageInfo>'),
    'directory': (7, '<DirectoryList><FileInfo name="a" path="/a" directory="0" size="4294967296" />'
                     '<FileInfo name="b" directory="1" /></DirectoryList>'),
    'levels': (7, '<LevelList><Level id="65537" name="top" lv="3" type="2" /><Level /></LevelList>'),
    'level': (7, '<Level id="1" name="one" />'),
    'servicelog': (7, '<ServiceLogList><logline time="12" task_name="t" task_type="x" event="e" user="u"'
                      ' result="r" /><other time="3" /><logline /></ServiceLogList>'),
    'ftp': (7, '<FtpUser user="ftp" passwd="secret" ip="10.0.0.5" port="21" />'),
    'groups': (7, '<TerminalGroups name="top"><group name="A"><group name="A1"><t id="9" /></group><t id="1" />'
                  '<t /></group><group /></TerminalGroups>'),
    'groups_deep': (7, '<TerminalGroups>' + '<group name="g">' * 100 + '</group>' * 100 + '</TerminalGroups>'),
}
CONFIG_WORDS = ['Network', 'DateTime', 'MediaDir', 'MachineName', 'Server', 'StorageInfo', 'DirectoryList',
                'FileInfo', 'LevelList', 'Level', 'ServiceLogList', 'logline', 'FtpUser', 'TerminalGroups', 'group',
                'ip', 'mask', 'gateway', 'adaptername', 'description', 'time', 'directory', 'name', 'id', 'upperId',
                'status', 'last', 'port', 'device', 'mount_point', 'size', 'used_size', 'path', 'lv', 'type',
                'task_name', 'user', 'passwd', 't', '9223372036854775807', '-9223372036854775808', '2147483648']


def config_seeds():
    return {k: bytes([pick]) + body.encode('latin-1') for k, (pick, body) in CONFIG_BODIES.items()}


# Scripts of client pushes and host calls (see fuzz_client_pushes.cpp), with lists, ids,
# paths and texts beyond every cap.
CLIENT_SCRIPTS = {
    'file_stream_udp': ['task 26 0 44100 0 1 0 a.mp3', 'ClientTask <ClientTask Server="$udp" Format="1" />', 'wait',
                        'pause', 'play', 'next', 'prev', 'index 0', 'index 1', 'file a.mp3', 'wait',
                        'ClientTask <ClientTask Server="0" />'],
    'file_stream_tcp': ['task 26 0 44100 0 2 3 a.mp3', 'ClientTask <ClientTask Server="$tcp" SocketMode="TCP" />',
                        'wait', 'send 65536', 'send 3', 'fec 1115', 'fec 1116', 'stop', 'play'],
    'socket_mode_in_lower_case': ['task 26 0 44100 0 1 0 a.mp3',
                                  'ClientTask <ClientTask Server="$udp" SocketMode="tcp" />', 'wait'],
    'live_task_capture_then_task_stop': ['task 27 0 16000 0 0 0 a.mp3', 'ClientTask <ClientTask Server="$udp" />',
                                         'CAPTURE <CAPTURE Server="$udp" Samplerate="16000" />', 'wait',
                                         'ClientTask <ClientTask Server="0" />', 'wait', 'live 256'],
    'live_task_then_task_stop': ['task 27 0 16000 0 0 0 a.mp3', 'ClientTask <ClientTask Server="$tcp" SocketMode="TCP" />',
                                 'wait', 'ClientTask <ClientTask Server="0" />'],
    'captures': ['CAPTURE <CAPTURE Server="$udp" Samplerate="8000" />', 'wait',
                 'CAPTURE <CAPTURE Server="$tcp" SocketMode="TCP" Samplerate="70000" />', 'wait',
                 'CAPTURE <CAPTURE Server="0" />', 'CAPTURE <CAPTURE Server="-1" SocketMode="TCP" />'],
    'sound_output_tasks': ['task 26 1 0 0 1 0 a.mp3', 'ClientTask <ClientTask Server="$udp" />', 'wait',
                           'task 27 1 0 0 0 0 a.mp3', 'ClientTask <ClientTask Server="$udp" />', 'wait',
                           'ClientTask <ClientTask Server="0" />'],
    'a_task_that_cannot_start': ['task 25 0 0 0 0 0 a.mp3', 'ClientTask <ClientTask Server="9" />',
                                 'task 26 0 0 0 0 0 a.mp3', 'ClientTask <ClientTask Server="9" />',
                                 'task 26 0 0 0 1 0 empty', 'ClientTask <ClientTask Server="9" />',
                                 'task 26 0 0 0 1 0 dir', 'ClientTask <ClientTask Server="9" />'],
    'broadcast': ['BROADCAST <BROADCAST Server="9000" Samplerate="16000" />',
                  'BROADCAST <BROADCAST Server="9001" Format="2" />', 'BROADCAST <BROADCAST Server="0" />',
                  'BROADCAST <BROADCAST Server="0" />'],
    'seek_exchange': ['call 7', 'call 7', 'Seek <Seek Data="Helped" Id="7" />', 'ok 7', 'cancel 7',
                      'Seek <Seek Data="HelpOk" Id="7" />', 'call 7', 'ok 7', 'drop 7', 'cancel 7',
                      'Seek <Seek Data="HelpDone" Id="7" />', 'Seek <Seek Data="HelpCancel" Id="8" />',
                      'Seek <Seek Data="Helped" Id="0" />', 'ok 0', 'cancel 0',
                      'Seek <Seek Data="Helped" Id="-3" />', 'Seek <Seek Data="HelpOk" Id="2147483648" />',
                      'Seek <Seek Data="Help" Id="x" />', 'call -2147483648'],
    'seek_ids_beyond_the_cap': ['repeat 70000 Seek <Seek Data="Helped" Id="#" />', 'ok 1', 'ok 70000',
                                'Seek <Seek Data="HelpDone" Id="1" />'],
    'calls_beyond_the_cap': ['repeat 70000 call #', 'cancel 69999', 'repeat 70000 drop #'],
    'elements_of_other_names': ['ClientTask <Seek Data="Helped" Id="3" />', 'Seek <ClientTask Server="0" />',
                                'capture <CAPTURE Server="$udp" />', 'BROADCAST <Broadcast Server="0" />',
                                'Other <ClientTask Server="$udp" />', 'ClientTask <!-- x --><ClientTask />',
                                'CAPTURE', 'Seek <Seek'],
    'rows_and_ids_beyond_the_cap': ['task 26 0 44100 65535 70000 70000 a.mp3',
                                    'ClientTask <ClientTask Server="$udp" />', 'index 69999', 'next'],
    'rows_that_do_not_open': ['task 26 0 44100 0 70000 0 missing', 'ClientTask <ClientTask Server="$udp" />',
                              'task 26 0 44100 3 4 0 missing', 'ClientTask <ClientTask Server="$udp" />', 'next'],
    'full_path_fields': ['task 26 0 0 0 3 0 full', 'ClientTask <ClientTask Server="$udp" />', 'next'],
    'long_paths': ['task 26 0 44100 0 1 0 long', 'ClientTask <ClientTask Server="$udp" />', 'file long 0',
                   'file a.mp3 5000', 'file missing 300', 'file dir', 'file /'],
    'long_path_cut': ['task 26 0 44100 0 1 0 long', 'ClientTask <ClientTask Server="$udp" />', 'file long 1'],
    'fifo_task_row': ['task 26 0 44100 0 1 0 fifo', 'ClientTask <ClientTask Server="$udp" />'],
    'fifo_play_file': ['task 26 0 44100 0 1 0 a.mp3', 'ClientTask <ClientTask Server="$udp" />', 'file fifo'],
    'long_hosts': ['server ' + 'h' * 5000, 'host ' + 'h' * 5000, 'task 26 0 0 0 1 0 a.mp3',
                   'ClientTask <ClientTask Server="$udp" />', 'server localhost',
                   'ClientTask <ClientTask Server="$udp" />', 'BROADCAST <BROADCAST Server="9" />'],
    'starts_and_stops': ['task 26 0 44100 0 1 0 a.mp3',
                         'repeat 200 ClientTask <ClientTask Server="$udp" />',
                         'repeat 100 CAPTURE <CAPTURE Server="$udp" />'],
}

CLIENT_WORDS = ['ClientTask', 'Seek', 'BROADCAST', 'CAPTURE', '<ClientTask', '<Seek', '<BROADCAST', '<CAPTURE',
                ' Server="', ' SocketMode="TCP"', ' Samplerate="', ' Format="', ' Data="', ' Id="', 'Helped',
                'HelpOk', 'HelpCancel', 'HelpDone', '$udp', '$tcp', ' />', 'task ', 'call ', 'ok ', 'cancel ',
                'drop ', 'play', 'pause', 'next', 'prev', 'stop', 'index ', 'file ', 'send ', 'live ', 'fec ',
                'server ', 'host ', 'wait', 'repeat ', 'a.mp3', 'long', 'empty', 'dir', 'missing', 'fifo', 'full',
                ' 26 ', ' 27 ', '65536', '70000', '2147483647', '-2147483648']


def client_seeds():
    return {k: '\n'.join(lines).encode('latin-1') for k, lines in CLIENT_SCRIPTS.items()}


def write(out, name, seeds, words=None):
    folder = os.path.join(out, name)
    os.makedirs(folder, exist_ok=True)
    for key, data in seeds.items():
        with open(os.path.join(folder, key), 'wb') as f:
            f.write(data)
    if words:
        with open(os.path.join(out, name + '.dict'), 'w') as f:
            for w in words:
                f.write('"%s"\n' % ''.join(c if ' ' <= c <= '~' and c not in '"\\' else '\\x%02x' % ord(c)
                                           for c in w))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    write(out, 'fuzz_server_stream', stream_seeds(), STREAM_WORDS + XML_WORDS)
    write(out, 'fuzz_server_wire', wire_seeds(), STREAM_WORDS)
    bodies = dict(BODIES, **FAULT_BODIES)
    write(out, 'fuzz_xml_bodies', {k: v.encode('latin-1') for k, v in bodies.items()}, XML_WORDS)
    write(out, 'fuzz_xml_bounds', bounds_seeds(), XML_WORDS)
    write(out, 'fuzz_mp3_source', mp3_seeds(), ['ID3', 'TAG', '\xff\xfb', '\xff\xf3'])
    write(out, 'fuzz_wav_source', wav_seeds(), ['RIFF', 'WAVE', 'fmt ', 'data', 'LIST'])
    write(out, 'fuzz_ima_adpcm', adpcm_seeds())
    write(out, 'fuzz_config_bodies', config_seeds(), CONFIG_WORDS + XML_WORDS)
    write(out, 'fuzz_client_pushes', client_seeds(), CLIENT_WORDS)


if __name__ == '__main__':
    main()
