#!/usr/bin/python3
"""The main window as a screen reader sees it. Run under the desktop accessibility bus:

    with-app build/src/app/quillmark -- /usr/bin/python3 tests/app/atspi/main_window.py

with the folder of ui.py on PYTHONPATH. Prints each missing item and exits 1 if any.
"""
import sys

import ui

missing = []


def expect(role, name):
    if ui.find(role, name) is None:
        missing.append(f'{role} {name!r}')


frame = ui.window('Quillmark Enterprise 6 - [ Untitled ]', timeout=10)
if frame is None:
    ui.dump()
    print('no main window with the title "Quillmark Enterprise 6 - [ Untitled ]"')
    sys.exit(1)

for menu in ['File ', 'Edit ', 'Object ', 'Data ', 'View ', 'Help']:
    expect('menu item', menu) if ui.find('menu', menu) is None else None
for button in ['New', 'Open', 'Save', 'Page', 'Data', 'Options', 'Preview', 'Print', 'Help',
               'Copy', 'Cut', 'Paste', 'Properties ...', 'Zoom In', 'Zoom Out', 'Actual Size']:
    expect('push button', button)
for tool in ['Pointer', 'Insert Line', 'Insert Rectangle', 'Insert Polygon', 'Insert Ellipse',
             'Insert Picture', 'Insert Text', 'Insert Barcode']:
    if all(ui.find(role, tool) is None for role in ('push button', 'toggle button', 'check box')):
        missing.append(f'tool button {tool!r}')
for status in ['Scale: 100.00%', 'Design unit: cm', 'Label Size: [ Custom - Custom ] [6.35 x 3.81 ]']:
    if ui.find('label', status) is None and ui.find('status bar', status) is None:
        missing.append(f'status panel {status!r}')

zoom = ui.find('push button', 'Zoom In')
if zoom is not None:
    ui.click(zoom)
    if ui.find('label', 'Scale: 130.00%') is None:
        missing.append("status panel 'Scale: 130.00%' after Zoom In")

# Nothing a screen reader reaches in the main window is nameless (layout fillers aside).
for depth, role, name, acc in ui.tree(frame):
    if role in ('push button', 'check box', 'toggle button', 'scroll bar', 'split pane', 'tool bar',
                'menu item', 'status bar') and not (name or '').strip():
        missing.append(f'a {role} without a name')

if missing:
    ui.dump()
    print('missing:', *missing, sep='\n  ')
    sys.exit(1)
print('main window: every menu, button, tool and status panel is named')
