#!/usr/bin/env python3
"""Generates the C++ of one SOAP proxy unit from its catalogue description.

    soapgen.py unit  DESCRIPTION.soap OUT_DIR [PARTS]
                                                 -> OUT_DIR/<unit>.h, OUT_DIR/<unit>.cpp and, with
                                                    PARTS > 1, OUT_DIR/<unit>_2.cpp ... <unit>_PARTS.cpp
                                                    holding shares of the classes and proxies
    soapgen.py index OUT_DIR UNIT...             -> OUT_DIR/Catalogue.h, OUT_DIR/Catalogue.cpp

A description is line-based; '#' starts a comment; indented lines belong to the block above.

    unit WS_PamCard
    namespace svc = config(WSTransacional)        # a namespace held in the settings file
    namespace tempuri = "http://tempuri.org/"
    import WSCargas                                # types of a unit loaded earlier, used here
                                                   # by name and registered by that unit only
    gap "CTe3: 67 members, none listed"            # what the service description leaves open;
                                                   # listed by orvan-soap --gaps

    interface WSTransacional
        namespace svc                              # a name defined above or a quoted URI
        encoding none                              # or a quoted name: "utf-8", "ISO-8859-1"
        action ""                                  # %operationName% is replaced per operation;
                                                   # a leading {ns} stands for the namespace
        document                                   # or: rpc
        methodinfo return=return result=9 params=8 # per-operation registrations (return=%Result
                                                   # names the result <operation>Result;
                                                   # paramns=type puts each element in its type's
                                                   # namespace and scalars in none; resultns=type
                                                   # does the same for the result element)
        operation execute(arg0: requestTO): responseTO items=fields
        operation f(a: string, var b: variant, out c: integer [4]): string

    class requestTO svc [as SchemaName] [extends Parent]
        context: string [9]                        # flags: 1 optional, 2 unbounded, 4 nillable,
        fields: responseTO [0xF] items=fields      #        8 unqualified, 0x80 schema reference
    element RetornoOfboolean of RetornoOfboolean2 [as SchemaName]  # element twin of a type class
    same Protocolos2 as Protocolos4                 # the name another service gives the same class
    array responseTO of fieldTO svc [as SchemaName]
    enum Situacao svc [as SchemaName] [= Ativo, Inativo, "valor-com-hifen"]
    string ObterDadosNFeResult tempuri              # a schema string type under its own name

Types are registered in the order written, so write them in dependency order.
Scalars: string widestring integer smallint int64 boolean double byte variant decimal datetime streambody.
"""
import re
import sys
from pathlib import Path

SCALARS = {
    'string': ('QString', 'string'), 'widestring': ('QString', 'string'), 'integer': ('int', 'integer'),
    'smallint': ('qint16', 'shortInteger'), 'int64': ('qint64', 'int64'), 'boolean': ('bool', 'boolean'), 'double': ('double', 'doubleType'),
    'byte': ('quint8', 'byte'), 'variant': ('QVariant', 'variant'),
    'decimal': ('platform::soap::TXSDecimal*', 'decimal'), 'datetime': ('platform::soap::TXSDateTime*', 'dateTime'),
    'streambody': ('platform::soap::StreamBody*', 'streamBody'),
}
OWNED_SCALARS = {'decimal', 'datetime', 'streambody'}
CPP_KEYWORDS = set('''alignas alignof and and_eq asm auto bitand bitor bool break case catch char class compl concept
const consteval constexpr const_cast continue default delete do double dynamic_cast else enum explicit export
extern false float for friend goto if inline int long mutable namespace new noexcept not not_eq nullptr operator
or or_eq private protected public register reinterpret_cast requires return short signed sizeof static
static_assert static_cast struct switch template this throw true try typedef typeid typename union unsigned
using virtual void volatile wchar_t while xor xor_eq signals slots emit'''.split())


class GenError(Exception):
    pass


def ident(name):
    """A C++ identifier for a schema name."""
    out = re.sub(r'[^0-9A-Za-z_]', '_', name)
    if not out or out[0].isdigit():
        out = '_' + out
    if out in CPP_KEYWORDS:
        out += '_'
    return out


def cstr(text):
    return '"' + text.replace('\\', '\\\\').replace('"', '\\"') + '"'


def parse_flags(text):
    return int(text, 0)


class Unit:
    def __init__(self):
        self.name = None
        self.namespaces = {}       # name -> ('uri', text) | ('config', interface)
        self.interfaces = []
        self.types = []            # in registration order
        self.by_name = {}          # own types and imported types
        self.imports = []
        self.gaps = []
        self.aliases = []          # (name, class): a second C++ name of one class, registered once


def parse(path, imported=None):
    unit = Unit()
    unit.folder = Path(path).parent
    unit.imported_cache = imported if imported is not None else {}
    block = None
    for number, raw in enumerate(Path(path).read_text(encoding='utf-8').splitlines(), 1):
        line = re.sub(r'\s+#.*$', '', raw).rstrip()
        if not line.strip() or line.lstrip().startswith('#'):
            continue
        where = f'{path}:{number}'
        try:
            if line[0].isspace():
                if block is None:
                    raise GenError('indented line outside a block')
                block_line(unit, block, line.strip())
            else:
                block = top_line(unit, line)
        except GenError as error:
            raise GenError(f'{where}: {error}') from None
    if not unit.name:
        raise GenError(f'{path}: no unit line')
    check(unit)
    return unit


def ns_ref(unit, text):
    text = text.strip()
    if text.startswith('"'):
        return ('uri', text.strip('"'))
    if text not in unit.namespaces:
        raise GenError(f'unknown namespace {text}')
    return unit.namespaces[text]


def top_line(unit, line):
    words = line.split()
    kind = words[0]
    if kind == 'unit':
        unit.name = words[1]
        return None
    if kind == 'import':
        import_unit(unit, words[1])
        return None
    if kind == 'same':
        m = re.match(r'same\s+(\w+)\s+as\s+(\w+)$', line)
        base = unit.by_name.get(m.group(2)) if m else None
        if not base or base['kind'] != 'class':
            raise GenError('same NAME as CLASS (a class written above)')
        unit.aliases.append((m.group(1), m.group(2)))
        return None
    if kind == 'gap':
        m = re.match(r'gap\s+"([^"]*)"$', line)
        if not m:
            raise GenError('gap "text"')
        unit.gaps.append(m.group(1))
        return None
    if kind == 'namespace':
        m = re.match(r'namespace\s+(\w+)\s*=\s*(?:"([^"]*)"|config\((\w+)\))$', line)
        if not m:
            raise GenError('namespace NAME = "uri" | config(Interface)')
        unit.namespaces[m.group(1)] = ('uri', m.group(2)) if m.group(2) is not None else ('config', m.group(3))
        return None
    if kind == 'interface':
        itf = {'name': words[1], 'namespace': None, 'encoding': '', 'action': '', 'document': False,
               'methodinfo': None, 'operations': []}
        unit.interfaces.append(itf)
        return ('interface', itf)
    m = re.match(r'(class|array|enum|string)\s+(\w+)(?:\s+of\s+(\w+))?\s+("[^"]*"|\w+)'
                 r'(?:\s+as\s+(\S+))?(?:\s+extends\s+(\w+))?\s*(?:=\s*(.*))?$', line)
    if m and not (kind == 'element'):
        t = {'kind': kind, 'name': m.group(2), 'of': m.group(3), 'ns': ns_ref(unit, m.group(4)),
             'schema': m.group(5), 'parent': m.group(6), 'members': [], 'values': []}
        if kind == 'array' and not t['of']:
            raise GenError('array NAME of ELEMENT NAMESPACE')
        if kind == 'enum':
            # Without values: an enumeration the description names but does not spell out.
            t['values'] = [v.strip().strip('"') for v in (m.group(7) or '').split(',') if v.strip()]
        add_type(unit, t)
        return ('class', t) if kind == 'class' else None
    m = re.match(r'element\s+(\w+)\s+of\s+(\w+)(?:\s+as\s+(\S+))?$', line)
    if m:
        base = unit.by_name.get(m.group(2))
        if not base or base['kind'] != 'class' or base['unit'] != unit.name:
            raise GenError(f'element {m.group(1)}: {m.group(2)} is not a class written above')
        add_type(unit, {'kind': 'class', 'name': m.group(1), 'of': None, 'ns': base['ns'], 'schema': m.group(3),
                        'parent': m.group(2), 'members': [], 'values': [], 'element': True})
        return None
    raise GenError(f'cannot read: {line}')


def add_type(unit, t):
    if t['name'] in unit.by_name:
        raise GenError(f'{t["name"]} is declared twice')
    t['unit'] = unit.name
    unit.by_name[t['name']] = t
    unit.types.append(t)


def import_unit(unit, name):
    if name not in unit.imported_cache:
        unit.imported_cache[name] = parse(unit.folder / f'{name}.soap', unit.imported_cache)
    other = unit.imported_cache[name]
    unit.imports.append(name)
    for type_name, t in other.by_name.items():
        if t['unit'] == other.name and type_name == t['name']:
            if type_name in unit.by_name:
                raise GenError(f'{type_name} of {name} is declared here too')
            unit.by_name[type_name] = t


def parse_decl(text):
    """name: type [flags] items=x  ->  dict"""
    m = re.match(r'(?:(var|out)\s+)?(\w+)\s*:\s*(\w+)(?:\s*\[(\w+)\])?(?:\s+items=(\w+))?$', text.strip())
    if not m:
        raise GenError(f'cannot read the declaration "{text.strip()}"')
    return {'direction': m.group(1) or 'in', 'name': m.group(2), 'type': m.group(3),
            'flags': parse_flags(m.group(4)) if m.group(4) else None, 'items': m.group(5)}


def block_line(unit, block, line):
    kind, target = block
    if kind == 'class':
        target['members'].append(parse_decl(line))
        return
    words = line.split(None, 1)
    key, rest = words[0], (words[1] if len(words) > 1 else '')
    if key == 'namespace':
        target['namespace'] = ns_ref(unit, rest)
    elif key == 'encoding':
        target['encoding'] = '' if rest == 'none' else rest.strip('"')
    elif key == 'action':
        target['action'] = rest.strip().strip('"')
    elif key in ('document', 'rpc'):
        target['document'] = key == 'document'
    elif key == 'methodinfo':
        options = dict(o.split('=', 1) for o in rest.split())
        target['methodinfo'] = {'return': options.get('return', '%Result'),
                                'result': parse_flags(options.get('result', '5')),
                                'params': parse_flags(options.get('params', '4')),
                                'paramns': options.get('paramns', 'interface'),
                                'resultns': options.get('resultns')}
    elif key == 'operation':
        m = re.match(r'(\w+)\((.*)\)(?:\s*:\s*(\w+)(?:\s*\[(\w+)\])?(?:\s+items=(\w+))?)?$', rest)
        if not m:
            raise GenError(f'cannot read the operation "{rest}"')
        params = [parse_decl(p) for p in m.group(2).split(',') if p.strip()]
        target['operations'].append({'name': m.group(1), 'params': params, 'result': m.group(3),
                                     'resultflags': parse_flags(m.group(4)) if m.group(4) else None,
                                     'items': m.group(5)})
    else:
        raise GenError(f'unknown interface line "{line}"')


def check(unit):
    def known(type_name):
        if type_name not in SCALARS and type_name not in unit.by_name:
            raise GenError(f'{unit.name}: unknown type {type_name}')
    for t in unit.types:
        if t['of']:
            known(t['of'])
        if t['parent']:
            known(t['parent'])
        for m in t['members']:
            known(m['type'])
    for itf in unit.interfaces:
        if itf['namespace'] is None:
            raise GenError(f'{unit.name}: interface {itf["name"]} has no namespace')
        for op in itf['operations']:
            for p in op['params']:
                known(p['type'])
            if op['result']:
                known(op['result'])


# ---------------------------------------------------------------- C++ output

def qualified(unit, t, full=False):
    """The C++ name of a type as this unit's code refers to it. Inside a class the full name is used:
    a property may bear the name of its own type."""
    if t['unit'] == unit.name and not full:
        return ident(t['name'])
    return f'::integration::soap::{t["unit"]}::{ident(t["name"])}'


def cpp_type(unit, name, full=False):
    if name in SCALARS:
        return SCALARS[name][0]
    t = unit.by_name[name]
    return qualified(unit, t, full) + '*' if t['kind'] == 'class' else qualified(unit, t, full)


def type_ref(unit, name):
    if name in SCALARS:
        return f'platform::soap::types::{SCALARS[name][1]}()'
    t = unit.by_name[name]
    return f'{qualified(unit, t)}::staticTypeInfo()' if t['kind'] == 'class' else f'{qualified(unit, t)}_TypeInfo()'


def owns(unit, name):
    """What a member of this type owns: 'object', 'objects' (array of owned pointers) or None."""
    if name in OWNED_SCALARS:
        return 'object'
    if name in SCALARS:
        return None
    t = unit.by_name[name]
    if t['kind'] == 'class':
        return 'object'
    if t['kind'] == 'array' and owns(unit, t['of']) == 'object':
        return 'objects'
    return None


def class_order(unit):
    """Classes with their parents first (C++ needs a complete base)."""
    classes = [t for t in unit.types if t['kind'] == 'class']
    done, out = set(), []

    def visit(t, trail=()):
        if t['name'] in done:
            return
        if t['name'] in trail:
            raise GenError(f'{unit.name}: {t["name"]} inherits from itself')
        parent = unit.by_name[t['parent']] if t['parent'] else None
        if parent and parent['unit'] == unit.name:  # an imported base is complete through its header
            visit(parent, trail + (t['name'],))
        done.add(t['name'])
        out.append(t)
    for t in classes:
        visit(t)
    return out


def gen_header(unit):
    u = unit.name
    o = ['// Generated by tools/soapgen from ' + u + '.soap; edit the description, not this file.',
         '#pragma once', '', '#include "platform/soap/Registries.h"', '#include "platform/soap/Remotable.h"', '#include "platform/soap/SoapClient.h"', '',
         '#include <QString>', '#include <QVariant>', '']
    o[4:4] = [f'#include "{name}.h"' for name in unit.imports]
    o += ['#include <vector>', '', f'namespace integration::soap::{u} {{', '']
    for t in unit.types:
        if t['kind'] == 'class':
            o.append(f'class {ident(t["name"])};')
    for name, of in unit.aliases:
        o.append(f'using {ident(name)} = {qualified(unit, unit.by_name[of], True)};')
    o.append('')
    for t in unit.types:
        if t['kind'] == 'enum':
            values = ', '.join(ident(v) for v in t['values'])
            o.append(f'enum class {ident(t["name"])} : int {{ {values} }};')
            o.append(f'const platform::soap::TypeInfo& {ident(t["name"])}_TypeInfo();')
        elif t['kind'] == 'array':
            o.append(f'using {ident(t["name"])} = platform::soap::DynArray<{cpp_type(unit, t["of"])}>;')
            o.append(f'const platform::soap::TypeInfo& {ident(t["name"])}_TypeInfo();')
        elif t['kind'] == 'string':
            o.append(f'using {ident(t["name"])} = QString;')
            o.append(f'const platform::soap::TypeInfo& {ident(t["name"])}_TypeInfo();')
    o.append('')
    for t in class_order(unit):
        o += gen_class_decl(unit, t)
    for itf in unit.interfaces:
        o += gen_interface_decl(unit, itf)
    o += [f'const platform::soap::UnitInfo& unitInfo();',
          '// What the service description leaves open: types named or counted without their members.',
          'const std::vector<const char*>& gaps();', '',
          '// The unit\'s load step: registers its interfaces and types, once per process.',
          'void Initialization();',
          '// The registrations themselves, into the given registries.',
          'void Register(platform::soap::InvokableRegistry& inv, platform::soap::RemotableClassRegistry& rem);', f'}} // namespace integration::soap::{u}', '']
    return '\n'.join(o)


def gen_class_decl(unit, t):
    name = ident(t['name'])
    base = qualified(unit, unit.by_name[t['parent']]) if t['parent'] else 'platform::soap::TRemotable'
    o = [f'class {name} : public {base} {{', 'public:', f'    {name}() = default;']
    if any(owns(unit, m['type']) for m in t['members']):
        o.append(f'    ~{name}() override;')
    o += ['    static const platform::soap::ClassInfo& staticClassInfo();',
          '    static const platform::soap::TypeInfo& staticTypeInfo();',
          '    const platform::soap::ClassInfo& classInfo() const override { return staticClassInfo(); }']
    fields = []
    for m in t['members']:
        pn, ct = ident(m['name']), cpp_type(unit, m['type'], full=True)
        optional = (m['flags'] or 0) & 1
        getter_type = ct if ct.endswith('*') or ct in ('int', 'qint16', 'qint64', 'bool', 'double', 'quint8') else f'const {ct}&'
        param_type = getter_type
        o.append(f'    {getter_type} {pn}() const {{ return F{pn}; }}')
        if optional:
            o.append(f'    void Set{pn}({param_type} Value) {{')
            o.append(f'        F{pn} = Value;')
            o.append(f'        F{pn}_Specified = true;')
            o.append('    }')
            o.append(f'    bool {pn}_Specified() const {{ return F{pn}_Specified; }}')
        else:
            o.append(f'    void Set{pn}({param_type} Value) {{ F{pn} = Value; }}')
        init = '{}' if not ct.endswith('*') else ' = nullptr'
        fields.append(f'    {ct} F{pn}{init};')
        if optional:
            fields.append(f'    bool F{pn}_Specified = false;')
    o += ['', 'private:'] + fields + ['};', '']
    if len(o) and not t['members']:
        # an element twin or an empty type: no private section needed
        o = [line for line in o if line != 'private:']
    return o


def method_signature(unit, op):
    params = []
    for p in op['params']:
        ct = cpp_type(unit, p['type'])
        if p['direction'] == 'in':
            params.append((ct if ct.endswith('*') or ct in ('int', 'qint16', 'qint64', 'bool', 'double', 'quint8') else f'const {ct}&') + ' ' + ident(p['name']))
        else:
            params.append(f'{ct}& {ident(p["name"])}')
    result = cpp_type(unit, op['result']) if op['result'] else 'void'
    return result, ', '.join(params)


def gen_interface_decl(unit, itf):
    name = ident(itf['name'])
    o = [f'// Proxy of the service interface {itf["name"]}: each call goes through the SOAP client, whose',
         '// endpoint, credentials and time-out come from the settings file.',
         f'class {name} {{', 'public:',
         f'    {name}();',
         '    static const platform::soap::InterfaceInfo& typeInfo();',
         '    platform::soap::SoapClient& client() { return m_client; }', '']
    for op in itf['operations']:
        result, params = method_signature(unit, op)
        o.append(f'    {result} {ident(op["name"])}({params});')
    o += ['', 'private:', '    platform::soap::SoapClient m_client;', '};', '']
    return o


def flags_for(unit, type_name, default):
    # Enumerations and streamed bodies carry no flags as parameters.
    if type_name == 'streambody' or (type_name in unit.by_name and unit.by_name[type_name]['kind'] == 'enum'):
        return 0
    return default


def type_fn(unit, name):
    """A pointer to the function that gives a type's description, usable in a constant table."""
    if name in SCALARS:
        return f'&platform::soap::types::{SCALARS[name][1]}'
    t = unit.by_name[name]
    return f'&{qualified(unit, t)}::staticTypeInfo' if t['kind'] == 'class' else f'&{qualified(unit, t)}_TypeInfo'


def ns_row(ns):
    kind, value = ns
    return f'{{tables::NamespaceKind::{"Uri" if kind == "uri" else "Configured"}, {cstr(value)}}}'


NO_NAMESPACE = '{tables::NamespaceKind::None, nullptr}'
INTERFACE_NAMESPACE = '{tables::NamespaceKind::Interface, nullptr}'


def table(o, row_type, name, rows, indent='    '):
    """Writes a constant table and returns how to pass it: its name, or {} when it has no rows (C++
    has no empty arrays)."""
    if not rows:
        return '{}'
    o.append(f'{indent}static constexpr {row_type} {name}[] = {{')
    o += [f'{indent}    {row},' for row in rows]
    o.append(f'{indent}}};')
    return name


def source_head(u):
    return [f'// Generated by tools/soapgen from {u}.soap; edit the description, not this file.',
            f'#include "{u}.h"', '', '#include "platform/soap/UnitTables.h"', '',
            f'namespace integration::soap::{u} {{', '', 'using namespace platform::soap;', '']


def gen_type_def(unit, t):
    """The description of an enumeration, array or string type (classes have gen_class_def)."""
    o = []
    n = ident(t['name'])
    if t['kind'] == 'enum':
        values = ', '.join(cstr(v) for v in t['values'])
        o += [f'const TypeInfo& {n}_TypeInfo() {{',
              f'    static const EnumInfo values = tables::enumInfo({{{values}}});',
              f'    static const TypeInfo info = tables::enumType({cstr(t["name"])}, values);',
              '    return info;', '}', '']
    elif t['kind'] == 'array':
        element = cpp_type(unit, t['of'])
        o += [f'const TypeInfo& {n}_TypeInfo() {{',
              f'    static const ArrayInfo array = ArrayOps<{element}>::info({type_ref(unit, t["of"])});',
              f'    static const TypeInfo info = tables::arrayType({cstr(t["name"])}, array, &ArrayOps<{element}>::create,',
              f'                                                   &ArrayOps<{element}>::destroy);',
              '    return info;', '}', '']
    elif t['kind'] == 'string':
        o += [f'const TypeInfo& {n}_TypeInfo() {{',
              f'    static const TypeInfo info = namedType({cstr(t["name"])}, types::string());',
              '    return info;', '}', '']
    return o


def shares(unit, parts):
    """The definitions of the classes and the proxies, as lists of lines, in as many contiguous shares
    of about equal size as there are source files: a large unit in one file needs more memory to
    compile than a build machine should have to give one compile. The first file also holds the
    tables."""
    pieces = [gen_type_def(unit, t) for t in unit.types if t['kind'] != 'class']
    pieces += [gen_class_def(unit, t) for t in class_order(unit)]
    pieces += [gen_interface_def(unit, itf) for itf in unit.interfaces]
    base = gen_source(unit, []).count('\n')
    total = base + sum(weight(piece) for piece in pieces)
    if parts > 1 and base >= total / parts:  # the tables fill the first file by themselves
        return [[]] + shares_of(pieces, 0, parts - 1)
    return shares_of(pieces, base, parts)


def weight(piece):
    """What a piece costs to compile, in lines of an ordinary definition: an array type instantiates
    the shared array's templates for its element, about ten times its six lines (a unit's eighty
    array types in one file took 1 GB and half a minute under the sanitizers)."""
    return len(piece) * (10 if any('ArrayOps<' in line for line in piece) else 1)


def shares_of(pieces, base, parts):
    target = (base + sum(weight(piece) for piece in pieces)) / parts
    out, load = [[]], base
    for piece in pieces:
        if load >= target * len(out) and len(out) < parts:
            out.append([])
        out[-1].append(piece)
        load += weight(piece)
    return out + [[] for _ in range(parts - len(out))]


def gen_part(unit, pieces):
    o = source_head(unit.name)
    for piece in pieces:
        o += piece
    o += [f'}} // namespace integration::soap::{unit.name}', '']
    return '\n'.join(o)


def gen_source(unit, pieces):
    u = unit.name
    o = source_head(u)
    for piece in pieces:
        o += piece
    o.append('const platform::soap::UnitInfo& unitInfo() {')
    interfaces = table(o, 'tables::InterfaceRef', 'interfaceRows', [f'&{ident(i["name"])}::typeInfo' for i in unit.interfaces])
    types = table(o, 'tables::TypeRef', 'typeRows', [type_fn(unit, t['name']) for t in unit.types])
    o.append(f'    static const UnitInfo info = tables::unitInfo({cstr(u)}, {interfaces}, {types}, &Initialization, &Register);')
    o += ['    return info;', '}', '']
    o += ['const std::vector<const char*>& gaps() {', '    static const std::vector<const char*> texts{']
    o += [f'        {cstr(text)},' for text in unit.gaps]
    o += ['    };', '    return texts;', '}', '']
    o += ['void Initialization() {', '    static bool done = false;', '    if (done)', '        return;',
          '    done = true;', '    Register(InvRegistry(), RemClassRegistry());', '}', '',
          'void Register(InvokableRegistry& inv, RemotableClassRegistry& rem) {']
    interface_rows = [gen_interface_registration(unit, itf, o) for itf in unit.interfaces]
    type_rows = [gen_type_registration(unit, t, o) for t in unit.types]
    interfaces = table(o, 'tables::InterfaceRegistrationRow', 'interfaceRows', interface_rows)
    types = table(o, 'tables::TypeRegistrationRow', 'typeRows', type_rows)
    o += [f'    tables::registerUnit({interfaces}, {types}, inv, rem);', '}', '',
          f'}} // namespace integration::soap::{u}', '']
    return '\n'.join(o)


def gen_class_def(unit, t):
    n = ident(t['name'])
    o = []
    owned = [(m, owns(unit, m['type'])) for m in t['members'] if owns(unit, m['type'])]
    if owned:
        o.append(f'{n}::~{n}() {{')
        for m, how in owned:
            o.append(f'    {"freeObjects" if how == "objects" else "freeObject"}(F{ident(m["name"])});')
        o += ['}', '']
    parent = f'&{qualified(unit, unit.by_name[t["parent"]])}::staticClassInfo' if t['parent'] else 'nullptr'
    o.append(f'const ClassInfo& {n}::staticClassInfo() {{')
    rows = []
    for m in t['members']:
        pn = ident(m['name'])
        flags = m['flags'] or 0
        specified = (f'[](TRemotable* o) {{ return &static_cast<{n}*>(o)->F{pn}_Specified; }}' if flags & 1 else 'nullptr')
        rows.append(f'{{{cstr(m["name"])}, {type_fn(unit, m["type"])}, {hex(flags)},\n'
                    f'         [](TRemotable* o) -> void* {{ return &static_cast<{n}*>(o)->F{pn}; }},\n'
                    f'         {specified}}}')
    properties = table(o, 'tables::PropertyRow', 'properties', rows)
    o.append(f'    static const ClassInfo info = tables::classInfo({cstr(t["name"])}, {parent}, {properties},')
    o.append(f'                                                    [] {{ return static_cast<TRemotable*>(new {n}); }});')
    o += ['    return info;', '}', '']
    o += [f'const TypeInfo& {n}::staticTypeInfo() {{', f'    return classTypeInfo<{n}>({cstr(t["name"])});', '}', '']
    return o


def direction(p):
    return {'in': 'ParamDirection::In', 'var': 'ParamDirection::InOut', 'out': 'ParamDirection::Out'}[p['direction']]


def gen_interface_def(unit, itf):
    n = ident(itf['name'])
    o = [f'const InterfaceInfo& {n}::typeInfo() {{']
    methods = []
    for index, op in enumerate(itf['operations']):
        params = table(o, 'tables::ParamRow', f'params{index}',
                       [f'{{{cstr(p["name"])}, {type_fn(unit, p["type"])}, {direction(p)}}}' for p in op['params']])
        result = type_fn(unit, op['result']) if op['result'] else 'nullptr'
        methods.append(f'{{{cstr(op["name"])}, {params}, {result}}}')
    methods = table(o, 'tables::MethodRow', 'methods', methods)
    o += [f'    static const InterfaceInfo info = tables::interfaceInfo({cstr(itf["name"])}, {methods});',
          '    return info;', '}', '']
    o += [f'{n}::{n}()', f'    : m_client(typeInfo().name) {{}}', '']
    for op in itf['operations']:
        result, params = method_signature(unit, op)
        o.append(f'{result} {n}::{ident(op["name"])}({params}) {{')
        args = ', '.join(f'Argument{{&{type_ref(unit, p["type"])}, const_cast<void*>(static_cast<const void*>(&{ident(p["name"])}))}}'
                         for p in op['params'])
        if op['result']:
            o.append(f'    {result} result{{}};')
            o.append('    try {')
            o.append(f'        m_client.invoke(QStringLiteral({cstr(op["name"])}), {{{args}}}, Argument{{&{type_ref(unit, op["result"])}, &result}});')
            o.append('    } catch (...) {')
            o.append(f'        clearSlot({type_ref(unit, op["result"])}, &result);')
            o.append('        throw;')
            o.append('    }')
            o.append('    return result;')
        else:
            o.append(f'    m_client.invoke(QStringLiteral({cstr(op["name"])}), {{{args}}}, Argument{{}});')
        o += ['}', '']
    return o


def gen_interface_registration(unit, itf, o):
    """Writes the tables of an interface's per-operation registrations and returns its row."""
    n = ident(itf['name'])
    action = itf['action']
    after_namespace = action.startswith('{ns}')
    if after_namespace:
        action = action[4:]
    methods = []
    mi = itf['methodinfo']
    for index, op in enumerate(itf['operations'] if mi else []):
        ret = mi['return'].replace('%Result', op['name'] + 'Result')
        entries = [(p['name'], p['type'], p['flags'] if p['flags'] is not None else flags_for(unit, p['type'], mi['params']), p['items'])
                   for p in op['params']]
        if op['result']:
            entries.append((ret, op['result'], op['resultflags'] if op['resultflags'] is not None else mi['result'], op['items']))
        rows = []
        for position, (pname, ptype, pflags, items) in enumerate(entries):
            is_result = position == len(op['params'])
            where = (mi['resultns'] or mi['paramns']) if is_result else mi['paramns']
            if where == 'type':
                ns = type_ns_row(unit, ptype) if ptype not in SCALARS or ptype == 'streambody' else NO_NAMESPACE
            elif where == 'none':
                ns = NO_NAMESPACE
            else:
                ns = INTERFACE_NAMESPACE
            item = cstr(items) if items else 'nullptr'
            rows.append(f'{{{cstr(pname)}, {ns}, {item}, {hex(pflags)}}}')
        params = table(o, 'tables::ParamRegistrationRow', f'{n}_params{index}', rows)
        methods.append(f'{{{cstr(op["name"])}, {cstr(ret)}, {params}}}')
    methods = table(o, 'tables::MethodRegistrationRow', f'{n}_methods', methods)
    document = 'true' if itf['document'] else 'false'
    return (f'{{&{n}::typeInfo, {ns_row(itf["namespace"])}, {cstr(itf["encoding"])}, {cstr(action)}, '
            f'{"true" if after_namespace else "false"}, {document}, {methods}}}')


def type_ns_row(unit, type_name):
    """The namespace a parameter's type is registered under."""
    if type_name == 'streambody':
        return ns_row(('uri', 'http://schemas.microsoft.com/Message'))
    return ns_row(unit.by_name[type_name]['ns'])


def gen_type_registration(unit, t, o):
    """Writes the table of a class's array item names and returns the type's row."""
    n = ident(t['name'])
    ext = cstr(t['schema']) if t['schema'] else 'nullptr'
    items = '{}'
    if t['kind'] == 'class':
        items = table(o, 'tables::ItemNameRow', f'{n}_items',
                      [f'{{{cstr(m["name"])}, {cstr(m["items"])}}}' for m in t['members'] if m['items']])
    is_class = 'true' if t['kind'] == 'class' else 'false'
    return f'{{{type_fn(unit, t["name"])}, {is_class}, {ns_row(t["ns"])}, {cstr(t["name"])}, {ext}, {items}}}'


def gen_index(out_dir, units):
    h = ['// Generated by tools/soapgen; the units of the SOAP catalogue in load order.', '#pragma once', '',
         '#include "platform/soap/TypeInfo.h"', '', '#include <vector>', '', 'namespace integration::soap {', '',
         'const std::vector<const platform::soap::UnitInfo*>& catalogueUnits();', '',
         'struct CatalogueGap {', '    const char* unit;', '    const char* text;', '};', '',
         '// Every unit\'s open points, in load order.', 'std::vector<CatalogueGap> catalogueGaps();', '',
         '// Runs every unit\'s load step in load order (each one only once per process).',
         'void registerCatalogue();', '', '} // namespace integration::soap', '']
    c = ['// Generated by tools/soapgen.', '#include "Catalogue.h"', '']
    c += [f'#include "{u}.h"' for u in units]
    c += ['', 'namespace integration::soap {', '',
          'const std::vector<const platform::soap::UnitInfo*>& catalogueUnits() {',
          '    static const std::vector<const platform::soap::UnitInfo*> units{' +
          ', '.join(f'&{u}::unitInfo()' for u in units) + '};', '    return units;', '}', '',
          'std::vector<CatalogueGap> catalogueGaps() {', '    std::vector<CatalogueGap> out;']
    for u in units:
        c += [f'    for (const char* text : {u}::gaps())', f'        out.push_back({{"{u}", text}});']
    c += ['    return out;', '}', '',
          'void registerCatalogue() {']
    c += [f'    {u}::Initialization();' for u in units]
    c += ['}', '', '} // namespace integration::soap', '']
    write(Path(out_dir) / 'Catalogue.h', '\n'.join(h))
    write(Path(out_dir) / 'Catalogue.cpp', '\n'.join(c))


def write(path, text):
    # Leave an unchanged file alone so that the build does not recompile what did not change.
    path.parent.mkdir(parents=True, exist_ok=True)
    if path.exists() and path.read_text(encoding='utf-8') == text:
        return
    path.write_text(text, encoding='utf-8')


def main(argv):
    try:
        if len(argv) in (4, 5) and argv[1] == 'unit':
            parts = 1
            if len(argv) == 5:
                if not argv[4].isdigit() or int(argv[4]) < 1:
                    raise GenError(f'{argv[4]}: the parts are a number from 1 on')
                parts = int(argv[4])
            unit = parse(argv[2])
            if unit.name != Path(argv[2]).stem:
                raise GenError(f'{argv[2]}: the unit is named {unit.name}, the file {Path(argv[2]).stem}')
            files = shares(unit, parts)
            write(Path(argv[3]) / f'{unit.name}.h', gen_header(unit))
            write(Path(argv[3]) / f'{unit.name}.cpp', gen_source(unit, files[0]))
            for number, share in enumerate(files[1:], 2):
                write(Path(argv[3]) / f'{unit.name}_{number}.cpp', gen_part(unit, share))
        elif len(argv) >= 3 and argv[1] == 'index':
            gen_index(argv[2], argv[3:])
        else:
            print(__doc__, file=sys.stderr)
            return 2
    except GenError as error:
        print(f'soapgen: {error}', file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
