-- ulvar46275903.sql - run after every connection: makes the script table and
-- the demo scripts when they are missing, and leaves existing rows alone.
CREATE TABLE IF NOT EXISTS config (
  name VARCHAR(190) COLLATE utf8mb4_bin NOT NULL PRIMARY KEY,
  content MEDIUMTEXT
) CHARACTER SET utf8mb4;

INSERT IGNORE INTO config (name, content) VALUES ('Ini',
'<Act><SetTitle title="Kestrum demo"/><SetSize width="640" height="420"/></Act>');

INSERT IGNORE INTO config (name, content) VALUES ('Login',
'<Panel>
  <StaticText title="Welcome to Kestrum." border="10" flag="240"/>
</Panel>');
