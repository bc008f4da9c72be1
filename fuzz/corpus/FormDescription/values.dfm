object Form1: TForm1
  Caption = 'It''s'
  Font.Style = [fsBold, fsItalic]
  Left = -9223372036854775808
end
